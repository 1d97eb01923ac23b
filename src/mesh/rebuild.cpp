#include "mesh/rebuild.h"

#include "base/unit_box.h"
#include "mesh/chunks.h"
#include "mesh/edges.h"
#include "mesh/normals.h"
#include "mesh/tex_coords.h"
#include "mesh/vertex_cleanup.h"

namespace {

// Steps 1 and 2 of the rebuild (or the repair before a refresh) have just cleaned the
// arrays, and fitting and normals change neither faces nor vertex use: detection's own
// clean-up would find nothing, so it is not run again.
void StoreChunks(Mesh& mesh, bool clean, Progress& progress)
{
    ChunkDetection detection = clean ? DetectChunksOfCleanMesh(mesh, ChunkWork::kLabel, progress)
                                     : DetectChunks(mesh, ChunkWork::kLabel, progress);
    mesh.faceChunk = std::move(detection.faceChunk);
    mesh.chunkCount = detection.chunkCount;
}

// The rebuild's sort leaves the faces as: the one face the chunk fill numbered 0 (it
// belongs to the last chunk), then the faces of chunks 1, 2, .. chunkCount, each in one run.
// A fill over that order numbers the same chunks differently, so the numbers are taken from
// the order instead: chunks numbered as they first appear from face 1 on, face 0 numbered 0.
// Returns false, leaving the detection as it is, when the faces are not in that order.
bool NumberChunksAsSorted(ChunkDetection& detection, uint32_t faceCount)
{
    if (faceCount == 0)
        return true;
    uint32_t* label = detection.faceChunk.data();
    const uint32_t found = detection.chunkCount;
    // The fill's own 0 marks the last face it reached, which belongs to its last chunk.
    auto chunkOf = [&](uint32_t f) { return label[f] == 0 ? found : label[f]; };
    Block<uint32_t> number(size_t(found) + 1, BlockFill::kZero);  // 0: not seen yet
    uint32_t seen = 0;
    for (uint32_t f = 1; f < faceCount; ++f) {
        uint32_t& n = number[chunkOf(f)];
        if (n == 0)
            n = ++seen;
        else if (n != seen)
            return false;  // a chunk in two runs
    }
    // Face 0's chunk is the last one: its other faces form the last run, or it has none.
    const uint32_t first = number[chunkOf(0)];
    if (first != 0 && first != seen)
        return false;
    for (uint32_t f = 1; f < faceCount; ++f)
        label[f] = number[chunkOf(f)];
    label[0] = 0;
    return true;
}

}  // namespace

void RederiveMeshData(Mesh& mesh, DerivedArrays arrays, Progress& progress)
{
    if (arrays == DerivedArrays::kReallocate) {
        ReleaseMeshArrays(mesh, MeshArraySet::kDerived);
        AllocateMeshArrays(mesh, MeshArraySet::kDerived);
    }
    ComputeFaceNormals(mesh, progress);
    ComputeVertexNormals(mesh);
    ChunkDetection detection = DetectChunksOfCleanMesh(mesh, ChunkWork::kLabel, progress);
    NumberChunksAsSorted(detection, mesh.faceCount);
    mesh.faceChunk = std::move(detection.faceChunk);
    mesh.chunkCount = detection.chunkCount;
    // With the labels in face order the sort moves nothing; it rebuilds the chunk table.
    SortFacesByChunk(mesh);
    BuildEdges(mesh, progress);
    MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
}

void RebuildMeshData(Mesh& mesh, DerivedArrays arrays, Progress& progress)
{
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, progress);
    if (arrays == DerivedArrays::kReallocate) {
        ReleaseMeshArrays(mesh, MeshArraySet::kDerived);
        AllocateMeshArrays(mesh, MeshArraySet::kDerived);
    }
    FitToUnitBox({mesh.vertices.data(), mesh.vertexCount});
    ComputeFaceNormals(mesh, progress);
    ComputeVertexNormals(mesh);
    StoreChunks(mesh, true, progress);
    // The second clean-up after detection is left out for the same reason: nothing since
    // steps 1 and 2 has deleted a face or dropped the use of a vertex.
    SortFacesByChunk(mesh);
    BuildEdges(mesh, progress);
    MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
}

void RefreshMeshData(Mesh& mesh, Progress& progress)
{
    FitToUnitBox({mesh.vertices.data(), mesh.vertexCount});
    ComputeFaceNormals(mesh, progress);
    ComputeVertexNormals(mesh);
    StoreChunks(mesh, false, progress);  // a repair may have left deleted faces
    SortFacesByChunk(mesh);
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, progress);
    SortFacesByChunk(mesh);
    BuildEdges(mesh, progress);
    MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
}

void ReplaceMesh(Mesh& mesh, std::span<const Vertex> vertices, std::span<const Face> faces,
                 Progress& progress)
{
    mesh.joinedVertexCount = 0;
    mesh.joinedFaceCount = 0;
    mesh.currentChunk = -1;
    DiscardAnalyses(mesh);
    InstallMeshArrays(mesh, vertices, faces);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
}
