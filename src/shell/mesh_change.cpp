#include "shell/mesh_change.h"

#include "mesh/chunks.h"
#include "mesh/edges.h"
#include "mesh/mesh.h"
#include "mesh/normals.h"
#include "mesh/rebuild.h"
#include "mesh/tex_coords.h"
#include "mesh/vertex_cleanup.h"
#include "shell/app.h"

namespace {

void UpdateDerivedArrays(App& app, MeshUpdate update)
{
    Mesh& mesh = app.mesh;
    switch (update) {
    case MeshUpdate::kNone:
    case MeshUpdate::kDerived: break;
    case MeshUpdate::kRefresh:
        // The clean-up first, so that the fit sees only the vertices that stay.
        RemoveDeletedFaces(mesh);
        RemoveUnusedVertices(mesh, app.progress);
        RefreshMeshData(mesh, app.progress);
        break;
    case MeshUpdate::kRebuild:
        RebuildMeshData(mesh, DerivedArrays::kReallocate, app.progress);
        break;
    case MeshUpdate::kRebuildFresh:
        RebuildMeshData(mesh, DerivedArrays::kFresh, app.progress);
        break;
    case MeshUpdate::kReordered:
        BuildEdges(mesh, app.progress);
        MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
        break;
    case MeshUpdate::kPositions:
        // The object keeps its place and size: fitting it again would move what the user
        // just placed.
        ComputeFaceNormals(mesh, app.progress);
        ComputeVertexNormals(mesh);
        MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
        break;
    }
}

}  // namespace

void ApplyMeshChange(App& app, const MeshChange& change)
{
    if (change.update != MeshUpdate::kNone) {
        UpdateDerivedArrays(app, change.update);
        // The analyses and the pick describe the object as it was.
        DiscardAnalysesAndMarks(app);
        if (app.mesh.currentChunk >= 0 && uint32_t(app.mesh.currentChunk) > app.mesh.chunkCount)
            app.mesh.currentChunk = -1;
        Trace(app, "change: %.*s, %u vertices, %u faces", int(change.name.size()),
              change.name.data(), app.mesh.vertexCount, app.mesh.faceCount);
    }
    DrawStatisticsPanel(app);
    RedrawMenu(app);
    if (!change.summary.empty())
        ShowNotice(app, change.summary);
}

void FailCommand(App& app, std::string_view reason)
{
    app.commandFailure.assign(reason);
    ShowNotice(app, reason);
}
