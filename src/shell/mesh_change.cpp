#include "shell/mesh_change.h"

#include <optional>
#include <string>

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

// Records the object as it is now as the step `name`; says once when the cap dropped the
// oldest steps.
void RecordChange(App& app, std::string_view name)
{
    if (app.history.states.empty()) {
        ResetHistory(app.history, app.mesh);
        return;
    }
    // The rebuild reorders faces even where the change left them alone: both parts count
    // as touched, and the history shares every page that came out equal.
    const uint32_t dropped = RecordStep(app.history, app.mesh, name, MeshParts::kAll);
    if (dropped != 0 && !app.historyDropSaid) {
        app.historyDropSaid = true;
        ShowNotice(app, "The oldest undo steps were dropped to stay within memory.");
    }
}

// After a state was written back: the derived arrays again, and nothing of the state left
// behind (analyses, pick, element drag).
void AfterStepWritten(App& app, std::string_view text)
{
    RederiveMeshData(app.mesh, DerivedArrays::kFresh, app.progress);
    DiscardAnalysesAndMarks(app);
    ResetSketchAndEdit(app);
    app.mesh.currentChunk = -1;
    DrawStatisticsPanel(app);
    RedrawMenu(app);
    ShowNotice(app, text);
    Trace(app, "%.*s: %u vertices, %u faces", int(text.size()), text.data(), app.mesh.vertexCount,
          app.mesh.faceCount);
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
    if (change.update != MeshUpdate::kNone)
        RecordChange(app, change.name);
}

void UndoMeshChange(App& app)
{
    if (const std::optional<std::string> name = UndoStep(app.history, app.mesh))
        AfterStepWritten(app, "Undone: " + *name);
    else
        ShowNotice(app, "Nothing to undo");
}

void RedoMeshChange(App& app)
{
    if (const std::optional<std::string> name = RedoStep(app.history, app.mesh))
        AfterStepWritten(app, "Redone: " + *name);
    else
        ShowNotice(app, "Nothing to redo");
}

void ResetMeshHistory(App& app)
{
    ResetHistory(app.history, app.mesh);
    app.historyDropSaid = false;
}

std::string StepTitle(std::string_view name)
{
    std::string title(name);
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
        title[0] = char(title[0] - 'a' + 'A');
    return title;
}

void FailCommand(App& app, std::string_view reason)
{
    app.commandFailure.assign(reason);
    ShowNotice(app, reason);
}
