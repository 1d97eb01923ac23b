#include "shell/tess_actions.h"

#include <algorithm>

#include "mesh/chunks.h"
#include "mesh/cracks.h"
#include "mesh/mesh.h"
#include "mesh/optimize.h"
#include "mesh/rebuild.h"
#include "mesh/tessellate.h"
#include "mesh/vertex_cleanup.h"
#include "shell/app.h"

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

void AfterChange(App& app)
{
    DiscardAnalysesAndMarks(app);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}

// Installs the split object and rebuilds. A split that left some faces whole leaves
// T-junctions where a split face's side meets an unsplit neighbour. They are closed at the
// midpoints of those very sides, found through the edge table the split numbered its
// midpoints by (still the mesh's until the rebuild), so no face away from the split part
// is touched.
void InstallTessellation(App& app, TessellationResult& result)
{
    Mesh& mesh = app.mesh;
    const bool partial = result.splitCount != mesh.faceCount;
    const SplitMidpoints midpoints{
        mesh.vertexCount, {mesh.edges.data(), std::min<size_t>(mesh.edgeCount, mesh.edges.size())}};
    if (result.status == TessellationStatus::kStaleEdges)
        ShowNotice(app, "The edge table is out of date: only part of the faces was split.");
    else if (result.status == TessellationStatus::kTooLarge)
        ShowNotice(app, "The object is too large to tesselate.");
    if (result.splitCount == 0)
        return;
    mesh.vertices = std::move(result.vertices);
    mesh.faces = std::move(result.faces);
    mesh.vertexCount = result.vertexCount;
    mesh.faceCount = result.faceCount;
    // A face beside the split part may have midpoints on two or three of its sides; one
    // pass splits it once, so the passes repeat until none is left.
    for (int pass = 0; partial && pass < kMaxCrackPasses; ++pass)
        if (RemoveCracks(mesh, app.progress, midpoints) == 0)
            break;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, app.progress);
    AfterChange(app);
}

void Tessellate(App& app, TessellationChoice choice)
{
    if (!HasObject(app))
        return;
    TessellationResult result = TessellateMidpoints(app.mesh, choice);
    if (result.status == TessellationStatus::kNoAnalysis) {
        ShowNotice(app, "Mark inside vertices and intersected edges first.");
        return;
    }
    InstallTessellation(app, result);
}

void TesselateSelectedPart(void* c, int)
{
    App& app = AppOf(c);
    Tessellate(app, ChoiceFromStates(app));
}

void TesselateInner(void* c, int)
{
    App& app = AppOf(c);
    TessellationChoice choice;  // every face may qualify; the analyses choose
    choice.insideAndCollided = true;
    Tessellate(app, choice);
}

void RemoveCracksAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return;
    DiscardAnalysesAndMarks(app);
    RemoveCracks(app.mesh, app.progress);
    RebuildMeshData(app.mesh, DerivedArrays::kReallocate, app.progress);
    AfterChange(app);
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

void Optimize(App& app, bool restrictToChunk, uint32_t chunk)
{
    Mesh& mesh = app.mesh;
    OptimizeMesh(mesh, KindFromState(CommandState<cmd::kSelectOptimization>(app.commands)),
                 restrictToChunk, chunk);
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, app.progress);
    RebuildMeshData(mesh, DerivedArrays::kReallocate, app.progress);
    AfterChange(app);
}

void ProcessOptimization(void* c, int)
{
    App& app = AppOf(c);
    if (HasObject(app))
        Optimize(app, false, 0);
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

void RunTessChunkOperation(App& app, ChunkOperation operation, uint32_t picked)
{
    Mesh& mesh = app.mesh;
    if (!HasObject(app))
        return;
    if (operation == ChunkOperation::kRemoveTriangle) {
        // Face numbers come only from the face markers; a face index is below faceCount.
        if (CommandState<cmd::kEditMesh>(app.commands) != EditElement::kFace ||
            picked >= mesh.faceCount)
            return;
        // Two corners 0: the face degenerates and the clean-up drops it.
        mesh.faces[picked].a = mesh.faces[picked].b = 0;
        RemoveDeletedFaces(mesh);
        RemoveUnusedVertices(mesh, app.progress);
        RebuildMeshData(mesh, DerivedArrays::kReallocate, app.progress);
        AfterChange(app);
        return;
    }
    // Chunk numbers come only from the chunk markers.
    if (!IsCommandOn<cmd::kShowChunks>(app.commands) || picked > mesh.chunkCount ||
        mesh.faceChunk.size() < mesh.faceCount)
        return;
    if (operation == ChunkOperation::kTesselate) {
        TessellationChoice choice = ChoiceFromStates(app);
        choice.restrictToChunk = true;
        choice.chunk = picked;
        Tessellate(app, choice);
    } else if (operation == ChunkOperation::kChangeGeometry) {
        Optimize(app, true, picked);
    }
}
