#include "shell/tess_actions.h"

#include <algorithm>
#include <string>

#include "mesh/chunks.h"
#include "mesh/cracks.h"
#include "mesh/mesh.h"
#include "mesh/optimize.h"
#include "mesh/rebuild.h"
#include "mesh/tessellate.h"
#include "mesh/vertex_cleanup.h"
#include "shell/app.h"
#include "shell/mesh_change.h"
#include "ui/command_labels.h"

namespace {

// A triangle has three sides, so three passes close every junction the split leaves;
// the fourth only confirms it.
constexpr int kMaxCrackPasses = 4;

App& AppOf(void* context) { return *static_cast<App*>(context); }

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

// The faces "tesselate and displacement target" and "set part to tesselate" choose, seen
// through the view as it is now (not as the last frame left it).
TessellationChoice ChoiceFromStates(const App& app)
{
    TessellationChoice c;
    c.wholeObject =
        CommandState<cmd::kTesselateTarget>(app.commands) == TesselateTarget::kWholeObject;
    std::copy(std::begin(app.layout.tessellationArea), std::end(app.layout.tessellationArea),
              c.area);
    const ViewState& view = app.view;
    c.scaledViewMatrix =
        RotationMatrix(uint8_t(view.angleZ), uint8_t(view.angleY), uint8_t(view.angleX));
    ScaleMatrix3(c.scaledViewMatrix, view.zoom);
    c.centreX = float(view.centreX);
    c.centreY = float(view.centreY);
    c.frontFacesOnly =
        CommandState<cmd::kPartToTesselate>(app.commands) == PartToTesselate::kPositiveZVertices;
    return c;
}

// Installs the split object. A split that left some faces whole leaves T-junctions where a
// split face's side meets an unsplit neighbour. They are closed at the midpoints of those
// very sides, found through the edge table the split numbered its midpoints by (still the
// mesh's until the rebuild), so no face away from the split part is touched. The split and
// its crack passes are one change; the caller takes it down the road, which rebuilds.
// Returns the number of faces split.
uint32_t InstallTessellation(App& app, TessellationResult& result)
{
    Mesh& mesh = app.mesh;
    const bool partial = result.splitCount != mesh.faceCount;
    const SplitMidpoints midpoints{
        mesh.vertexCount, {mesh.edges.data(), std::min<size_t>(mesh.edgeCount, mesh.edges.size())}};
    if (result.status == TessellationStatus::kStaleEdges)
        ShowNotice(app, "The edge table is out of date: only part of the faces was split.");
    if (result.splitCount == 0)
        return 0;
    mesh.vertices = std::move(result.vertices);
    mesh.faces = std::move(result.faces);
    mesh.vertexCount = result.vertexCount;
    mesh.faceCount = result.faceCount;
    // A face beside the split part may have midpoints on two or three of its sides; one
    // pass splits it once, so the passes repeat until none is left.
    for (int pass = 0; partial && pass < kMaxCrackPasses; ++pass)
        if (RemoveCracks(mesh, app.progress, midpoints) == 0)
            break;
    return result.splitCount;
}

// The split as a change of the object; `name` is its undo step.
MeshChange Tessellate(App& app, TessellationChoice choice, std::string_view name,
                      std::string_view title)
{
    TessellationResult result = TessellateMidpoints(app.mesh, choice);
    if (result.status == TessellationStatus::kNoAnalysis) {
        FailCommand(app, "Mark inside vertices and intersected edges first.");
        return {std::string(name), MeshUpdate::kNone, {}};
    }
    if (result.status == TessellationStatus::kTooLarge) {
        FailCommand(app, "The object is too large to tesselate.");
        return {std::string(name), MeshUpdate::kNone, {}};
    }
    const uint32_t split = InstallTessellation(app, result);
    if (split == 0)
        return {std::string(name), MeshUpdate::kNone, std::string(title) + ": no face to split"};
    return {std::string(name), MeshUpdate::kRebuild,
            std::string(title) + ": " + std::to_string(split) + " faces split"};
}

void TesselateSelectedPart(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Tesselate selected part: there is no object.");
    ApplyMeshChange(app, Tessellate(app, ChoiceFromStates(app), "tesselate selected part",
                                    "Tesselate selected part"));
}

void TesselateInner(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Tesselate: there is no object.");
    TessellationChoice choice;  // every face may qualify; the analyses choose
    choice.insideAndCollided = true;
    ApplyMeshChange(app, Tessellate(app, choice,
                                    "tesselate triangles with inner vertices and intersected edges",
                                    "Tesselate inner triangles"));
}

void RemoveCracksAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Remove cracks: there is no object.");
    const uint32_t added = RemoveCracks(app.mesh, app.progress);
    if (added == 0)
        return ApplyMeshChange(
            app, {"remove cracks", MeshUpdate::kNone, "Remove cracks: no crack found"});
    // Each junction replaces one face by two.
    ApplyMeshChange(app, {"remove cracks", MeshUpdate::kRebuild,
                          "Remove cracks: " + std::to_string(added) + " faces split"});
}

OptimizationKind KindFromState(Optimization o)
{
    switch (o) {
    case Optimization::kFillHoles: return OptimizationKind::kFillHoles;
    case Optimization::kDeformGeometry: return OptimizationKind::kDeformGeometry;
    case Optimization::kDecreaseShortestEdge: return OptimizationKind::kDecreaseShortestEdge;
    case Optimization::kRemoveClenched: return OptimizationKind::kRemoveClenched;
    }
    return OptimizationKind::kFillHoles;
}

// One of the four optimisations as a change of the object, named by its value text.
MeshChange Optimize(App& app, bool restrictToChunk, uint32_t chunk)
{
    const Optimization o = CommandState<cmd::kSelectOptimization>(app.commands);
    const std::string name = CommandValueLabel(cmd::kSelectOptimization, uint8_t(o));
    const std::string title = StepTitle(name);
    const OptimizeResult r = OptimizeMesh(app.mesh, KindFromState(o), restrictToChunk, chunk);
    std::string done;
    switch (o) {
    case Optimization::kFillHoles:
        done = r.addedFaces ? std::to_string(r.addedFaces) + " triangles added" : "no hole to fill";
        break;
    case Optimization::kDeformGeometry:
    case Optimization::kDecreaseShortestEdge:
        done = r.movedVertices ? std::to_string(r.movedVertices) + " vertices moved"
                               : "no vertex to move";
        break;
    case Optimization::kRemoveClenched:
        done = r.deletedFaces ? std::to_string(r.deletedFaces) + " faces deleted"
                              : "no clenched triangle";
        break;
    }
    const bool changed = r.addedFaces != 0 || r.movedVertices != 0 || r.deletedFaces != 0;
    return {name, changed ? MeshUpdate::kRebuild : MeshUpdate::kNone, title + ": " + done};
}

void ProcessOptimization(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Process optimization: there is no object.");
    ApplyMeshChange(app, Optimize(app, false, 0));
}

}  // namespace

void AddTessActions(ActionTable& table)
{
    CommandAction* a = table.actions;
    a[cmd::kTesselateSelectedPart] = TesselateSelectedPart;
    a[cmd::kTesselateInner] = TesselateInner;
    a[cmd::kRemoveCracks] = RemoveCracksAction;
    a[cmd::kProcessOptimization] = ProcessOptimization;
}

MeshChange RunTessChunkOperation(App& app, ChunkOperation operation, uint32_t chunk)
{
    if (operation == ChunkOperation::kTesselate) {
        TessellationChoice choice = ChoiceFromStates(app);
        choice.restrictToChunk = true;
        choice.chunk = chunk;
        return Tessellate(app, choice, "tesselate chunk", "Tesselate chunk");
    }
    return Optimize(app, true, chunk);
}
