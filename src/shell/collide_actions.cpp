/*
 * Handles the commands about edges that pass through faces, and the octal tree count, as functions
 * reached through the action table with the App as untyped context. The edge commands share
 * CollidedEdgePass and differ in its CollisionMode: marking ends with the statistics panel, while
 * smoothing and splitting pass their outcome to ApplyMeshChange with an update kind that fits what
 * changed. The two display toggles read their command state as already switched, so they act on
 * the new value.
 */
#include "shell/collide_actions.h"

#include <string>
#include <string_view>

#include "mesh/collided_edges.h"
#include "mesh/mesh.h"
#include "mesh/octal_tree.h"
#include "mesh/rebuild.h"
#include "shell/app.h"
#include "shell/mesh_change.h"
#include "ui/command_states.h"

namespace {

App& AppOf(void* context) { return *static_cast<App*>(context); }

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

// The old marks go at once; switched on, the edges are checked again.
void MarkIntersectedEdges(void* c, int)
{
    // The panel is drawn for "off" as well; otherwise it would go on showing the count that was
    // just reset to 0.
    App& app = AppOf(c);
    app.mesh.collidedEdgeBits.Release();
    app.mesh.collidedEdgeCount = 0;
    if (IsCommandOn<cmd::kMarkIntersectedEdges>(app.commands) && HasObject(app))
        CollidedEdgePass(app.mesh, CollisionMode::kMark, app.progress);
    DrawStatisticsPanel(app);
}

// Moved vertices alone decide the update kind: 0 gives kNone, while 12 gives kRebuild and the
// summary "Smooth inside edges: 12 vertices moved".
void SmoothWith(App& app, CollisionMode mode, std::string_view name, std::string_view title)
{
    if (!HasObject(app))
        return FailCommand(app, std::string(title) + ": there is no object.");
    const CollisionResult r = CollidedEdgePass(app.mesh, mode, app.progress);
    Trace(app, "smoothed: %u collided edges, %u vertices moved", r.collidedEdges, r.movedVertices);
    if (r.movedVertices == 0)
        return ApplyMeshChange(app, {std::string(name), MeshUpdate::kNone,
                                     std::string(title) + ": no edge passes through a face"});
    ApplyMeshChange(
        app, {std::string(name), MeshUpdate::kRebuild,
              std::string(title) + ": " + std::to_string(r.movedVertices) + " vertices moved"});
}
void SmoothInsideEdges(void* c, int)
{
    SmoothWith(AppOf(c), CollisionMode::kSmoothBehind, "smooth inside edges",
               "Smooth inside edges");
}
void SmoothInsideEdges2(void* c, int)
{
    SmoothWith(AppOf(c), CollisionMode::kSmoothOpenness, "smooth inside edges 2",
               "Smooth inside edges 2");
}

void TesselateEdgeIntersection(void* c, int)
{
    App& app = AppOf(c);
    constexpr std::string_view name =
        "tesselate - put new vertex in edge-triangle intersection point";
    if (!HasObject(app))
        return FailCommand(app, "Tesselate at intersections: there is no object.");
    const CollisionResult r =
        CollidedEdgePass(app.mesh, CollisionMode::kSplitPierced, app.progress);
    Trace(app, "split: %u collided edges, %u faces split", r.collidedEdges, r.splitFaces);
    // With the marks gone, leaving the mark command on would make its state claim marks that no
    // longer exist.
    if (r.splitFaces == 0) {
        // Nothing changed but the collided-edge marks, which the pass released.
        SetCommandState<cmd::kMarkIntersectedEdges>(app.commands, OffOn::kOff);
        return ApplyMeshChange(app, {std::string(name), MeshUpdate::kNone,
                                     "Tesselate at intersections: no edge passes through a face"});
    }
    // The pass installed new arrays for the new counts.
    ApplyMeshChange(
        app, {std::string(name), MeshUpdate::kRebuildFresh,
              "Tesselate at intersections: " + std::to_string(r.splitFaces) + " faces split"});
}

// The tree is counted when the display is switched on, not per frame.
void ShowOctalTree(void* c, int)
{
    // Switching off leaves the last counts in place; the next switch-on counts the mesh as it is
    // then.
    App& app = AppOf(c);
    if (IsCommandOn<cmd::kShowOctalTree>(app.commands))
        CountOctalTree(app.octalCounts, app.mesh);
}

}  // namespace

// The functions cast the context without a check, so the table's context must be an App before any
// of them is dispatched.
void AddCollideActions(ActionTable& table)
{
    CommandAction* a = table.actions;
    a[cmd::kMarkIntersectedEdges] = MarkIntersectedEdges;
    a[cmd::kSmoothInsideEdges] = SmoothInsideEdges;
    a[cmd::kSmoothInsideEdges2] = SmoothInsideEdges2;
    a[cmd::kTesselateEdgeIntersection] = TesselateEdgeIntersection;
    a[cmd::kShowOctalTree] = ShowOctalTree;
}
