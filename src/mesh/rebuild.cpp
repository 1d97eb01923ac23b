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

}  // namespace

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
