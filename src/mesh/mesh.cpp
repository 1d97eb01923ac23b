/*
 * Manages the storage of a mesh: allocating and releasing its arrays, compacting its faces,
 * joining a second object and checking whether analysis marks still cover it. Sizes come from
 * vertexCount and faceCount, so those counts are set before allocation. Joining and installing
 * leave freshly allocated derived arrays whose contents mean nothing until the caller rebuilds.
 * Face deletion works in two steps: repairs mark faces, then one compacting pass drops them and
 * lowers faceCount.
 */
#include "mesh/mesh.h"

#include <algorithm>

#include "base/bits.h"
#include "base/unit_box.h"

namespace {

// Derived arrays are written in full by the rebuild (or by the renderer each frame) before
// anything reads them, so they need no clearing: reused memory is handed back as it is.
void AllocateDerivedArrays(Mesh& mesh)
{
    // Widened before the addition so that a count near the 32-bit limit cannot wrap; 1000 faces
    // give 1400 elements.
    const size_t faces = size_t(mesh.faceCount) + kNormalHeadroom;
    const size_t vertices = size_t(mesh.vertexCount) + kNormalHeadroom;
    mesh.faceNormals.Reset(faces, BlockFill::kAny);
    mesh.viewFaceNormals.Reset(faces, BlockFill::kAny);
    mesh.vertexNormals.Reset(vertices, BlockFill::kAny);
    mesh.viewVertexNormals.Reset(vertices, BlockFill::kAny);
    mesh.screenVertices.Reset(vertices, BlockFill::kAny);
    mesh.texCoords.Reset(vertices, BlockFill::kAny);
    mesh.texelCoords.Reset(vertices, BlockFill::kAny);
}

void ReleaseDerivedArrays(Mesh& mesh)
{
    mesh.faceNormals.Release();
    mesh.viewFaceNormals.Release();
    mesh.vertexNormals.Release();
    mesh.viewVertexNormals.Release();
    mesh.screenVertices.Release();
    mesh.texCoords.Release();
    mesh.texelCoords.Release();
    mesh.edges.Release();
    mesh.edgeCount = 0;
}

// Two equal corners are enough, so the {v, v, v} written by RemoveInsideTriangles is dropped even
// though v is a valid index.
bool IsDropped(const Face& f, uint32_t vertexCount)
{
    // A corner at or above vertexCount (kDeletedIndex among them) would make every later
    // step read and write outside the arrays: such a face goes with the deleted ones.
    return f.a == f.b || f.a == f.c || f.b == f.c || !CornersInRange(f, vertexCount);
}

}  // namespace

void AllocateMeshArrays(Mesh& mesh, MeshArraySet set)
{
    if (set == MeshArraySet::kAll) {
        mesh.vertices.Reset(size_t(mesh.vertexCount) + kVertexHeadroom);
        mesh.faces.Reset(size_t(mesh.faceCount) + kFaceHeadroom);
    }
    AllocateDerivedArrays(mesh);
}

void ReleaseMeshArrays(Mesh& mesh, MeshArraySet set)
{
    ReleaseDerivedArrays(mesh);
    // Labels follow the face order, so they go with either set. chunkCount stays, which is why
    // readers compare the size of faceChunk with faceCount first.
    mesh.faceChunk.Release();
    if (set == MeshArraySet::kAll) {
        mesh.vertices.Release();
        mesh.faces.Release();
    }
}

void RemoveDeletedFaces(Mesh& mesh)
{
    Face* faces = mesh.faces.data();
    const uint32_t n = mesh.faceCount;
    const uint32_t vertexCount = mesh.vertexCount;
    // Per-face arrays that describe the faces move with them, so labels and normals stay
    // aligned when faces go between detection and sorting.
    Vec3* normals = mesh.faceNormals.size() >= n ? mesh.faceNormals.data() : nullptr;
    uint32_t* chunk = mesh.faceChunk.size() >= n ? mesh.faceChunk.data() : nullptr;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (IsDropped(faces[i], vertexCount))
            continue;
        // kept never passes i, so a write only hits a slot already read. With faces 1 and 3 of
        // five dropped, face 2 moves to slot 1, face 4 to slot 2, and faceCount becomes 3.
        if (kept != i) {
            faces[kept] = faces[i];
            if (normals)
                normals[kept] = normals[i];
            if (chunk)
                chunk[kept] = chunk[i];
        }
        ++kept;
    }
    mesh.faceCount = kept;
}

void DiscardAnalyses(Mesh& mesh)
{
    mesh.insideVertexBits.Release();
    mesh.insideVertexCount = 0;
    mesh.collidedEdgeBits.Release();
    mesh.collidedEdgeCount = 0;
}

bool JoinMesh(Mesh& mesh, uint32_t addedVertexCount, uint32_t addedFaceCount,
              const MeshPartReader& reader)
{
    // Summed in 64 bits: 4294967000 + 1000 would wrap to 704 in 32 bits and pass the limit below.
    const uint64_t vertexTotal = uint64_t(mesh.vertexCount) + addedVertexCount;
    const uint64_t faceTotal = uint64_t(mesh.faceCount) + addedFaceCount;
    if (vertexTotal > UINT32_MAX - kVertexHeadroom || faceTotal > UINT32_MAX - kFaceHeadroom)
        return false;
    // The join is built in local blocks, so every failure return leaves the mesh untouched.
    Block<Vertex> vertices(size_t(vertexTotal) + kVertexHeadroom);
    Block<Face> faces(size_t(faceTotal) + kFaceHeadroom);
    CopyElements(vertices.data(), mesh.vertices.data(), mesh.vertexCount);
    CopyElements(faces.data(), mesh.faces.data(), mesh.faceCount);
    Vertex* addedVertices = vertices.data() + mesh.vertexCount;
    Face* addedFaces = faces.data() + mesh.faceCount;
    if (!reader({addedVertices, addedVertexCount}, {addedFaces, addedFaceCount}))
        return false;
    // Checked while indices are still local: after a shift by 8, kDeletedIndex would wrap to 7 and
    // look like a vertex of the old object.
    for (uint32_t i = 0; i < addedFaceCount; ++i) {
        const Face& f = addedFaces[i];
        if (!CornersInRange(f, addedVertexCount))
            return false;  // the current object stays exactly as it was
    }
    FitToUnitBox({addedVertices, addedVertexCount});
    const uint32_t shift = mesh.vertexCount;
    for (uint32_t i = 0; i < addedFaceCount; ++i) {
        addedFaces[i].a += shift;
        addedFaces[i].b += shift;
        addedFaces[i].c += shift;
    }
    mesh.joinedVertexCount = addedVertexCount;
    mesh.joinedFaceCount = addedFaceCount;
    mesh.vertices = std::move(vertices);
    mesh.faces = std::move(faces);
    mesh.vertexCount = uint32_t(vertexTotal);
    mesh.faceCount = uint32_t(faceTotal);
    // Must follow the new counts, since the allocation reads them.
    ReleaseMeshArrays(mesh, MeshArraySet::kDerived);
    AllocateMeshArrays(mesh, MeshArraySet::kDerived);
    return true;
}

void InstallMeshArrays(Mesh& mesh, std::span<const Vertex> vertices, std::span<const Face> faces)
{
    // The old arrays go before the copy, so the spans must not point into this mesh.
    ReleaseMeshArrays(mesh, MeshArraySet::kAll);
    mesh.vertexCount = uint32_t(vertices.size());
    mesh.faceCount = uint32_t(faces.size());
    AllocateMeshArrays(mesh, MeshArraySet::kAll);
    CopyElements(mesh.vertices.data(), vertices.data(), vertices.size());
    CopyElements(mesh.faces.data(), faces.data(), faces.size());
}

bool InsideMarksFit(const Mesh& mesh)
{
    // Only sizes are compared, so marks of a larger mesh pass too; code that deletes or renumbers
    // vertices has to call DiscardAnalyses.
    return !mesh.insideVertexBits.empty() &&
           mesh.insideVertexBits.size() >= BitArrayBytes(mesh.vertexCount);
}

bool CollidedMarksFit(const Mesh& mesh)
{
    // A mark is looked up by its edge's position in the table, so both the bits and the table must
    // cover edgeCount.
    return !mesh.collidedEdgeBits.empty() &&
           mesh.collidedEdgeBits.size() >= BitArrayBytes(mesh.edgeCount) &&
           mesh.edges.size() >= mesh.edgeCount;
}
