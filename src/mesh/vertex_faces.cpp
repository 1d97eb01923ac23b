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
    index.first.Reset(size_t(vertexCount) + 1, BlockFill::kZero);
    uint32_t* first = index.first.data();
    uint32_t corners = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face face = faces[f];
        if (!CornersInRange(face, vertexCount))
            continue;
        ++first[face.a + 1];
        ++first[face.b + 1];
        ++first[face.c + 1];
        corners += 3;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    index.faces.Reset(corners, BlockFill::kAny);
    uint32_t* items = index.faces.data();
    // Fill through a cursor per vertex, then shift back: `first` ends as the start offsets.
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face face = faces[f];
        if (!CornersInRange(face, vertexCount))
            continue;
        items[first[face.a]++] = f;
        items[first[face.b]++] = f;
        items[first[face.c]++] = f;
    }
    for (uint32_t v = vertexCount; v > 0; --v)
        first[v] = first[v - 1];
    first[0] = 0;
}
