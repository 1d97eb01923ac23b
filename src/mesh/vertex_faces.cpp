#include "mesh/vertex_faces.h"

#include "mesh/mesh.h"

void BuildVertexFaceIndex(VertexFaceIndex& index, const Mesh& mesh)
{
    BuildVertexFaceIndex(index, {mesh.faces.data(), mesh.faceCount}, mesh.vertexCount);
}

void BuildVertexFaceIndex(VertexFaceIndex& index, std::span<const Face> faceList,
                          uint32_t vertexCount)
{
    // A counting sort of the corners by vertex: stable, so each vertex lists its faces in
    // ascending order, which is what the flood fill's numbering depends on.
    const uint32_t faceCount = uint32_t(faceList.size());
    const Face* faces = faceList.data();
    BuildPackedIndex(index.first, index.faces, vertexCount, [&](auto&& emit) {
        for (uint32_t f = 0; f < faceCount; ++f) {
            const Face face = faces[f];
            if (!CornersInRange(face, vertexCount))
                continue;
            emit(face.a, f);
            emit(face.b, f);
            emit(face.c, f);
        }
    });
}
