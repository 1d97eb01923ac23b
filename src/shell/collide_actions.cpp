#include "shell/collide_actions.h"

#include "mesh/collided_edges.h"
#include "mesh/mesh.h"
#include "mesh/octal_tree.h"
#include "mesh/rebuild.h"
#include "shell/app.h"
#include "ui/command_states.h"

namespace {

App& AppOf(void* context) { return *static_cast<App*>(context); }

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

// The old marks go at once; switched on, the edges are checked again.
void MarkIntersectedEdges(void* c, int)
{
    App& app = AppOf(c);
    app.mesh.collidedEdgeBits.Release();
    app.mesh.collidedEdgeCount = 0;
    if (IsCommandOn<cmd::kMarkIntersectedEdges>(app.commands) && HasObject(app))
        CollidedEdgePass(app.mesh, CollisionMode::kMark, app.progress);
    DrawStatisticsPanel(app);
}

// After a repair moved or added vertices: the analyses describe another object, and the
// derived arrays are brought up to date.
void RebuildAfterRepair(App& app, DerivedArrays arrays)
{
    DiscardAnalysesAndMarks(app);
    RebuildMeshData(app.mesh, arrays, app.progress);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}

void SmoothWith(App& app, CollisionMode mode)
{
    if (!HasObject(app)) {
        ShowNotice(app, "No object to smooth.");
        return;
    }
    const CollisionResult r = CollidedEdgePass(app.mesh, mode, app.progress);
    Trace(app, "smoothed: %u collided edges, %u vertices moved", r.collidedEdges, r.movedVertices);
    if (r.movedVertices != 0)
        RebuildAfterRepair(app, DerivedArrays::kReallocate);
}
void SmoothInsideEdges(void* c, int) { SmoothWith(AppOf(c), CollisionMode::kSmoothBehind); }
void SmoothInsideEdges2(void* c, int) { SmoothWith(AppOf(c), CollisionMode::kSmoothOpenness); }

void TesselateEdgeIntersection(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app)) {
        ShowNotice(app, "No object to tessellate.");
        return;
    }
    const CollisionResult r =
        CollidedEdgePass(app.mesh, CollisionMode::kSplitPierced, app.progress);
    Trace(app, "split: %u collided edges, %u faces split", r.collidedEdges, r.splitFaces);
    if (r.splitFaces != 0) {
        // The pass installed new arrays for the new counts.
        RebuildAfterRepair(app, DerivedArrays::kFresh);
        return;
    }
    // Nothing changed but the collided-edge marks, which the pass released.
    SetCommandState<cmd::kMarkIntersectedEdges>(app.commands, OffOn::kOff);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}

// The tree is counted when the display is switched on, not per frame.
void ShowOctalTree(void* c, int)
{
    App& app = AppOf(c);
    if (IsCommandOn<cmd::kShowOctalTree>(app.commands))
        CountOctalTree(app.octalCounts, app.mesh);
}

}  // namespace

void AddCollideActions(ActionTable& table)
{
    CommandAction* a = table.actions;
    a[cmd::kMarkIntersectedEdges] = MarkIntersectedEdges;
    a[cmd::kSmoothInsideEdges] = SmoothInsideEdges;
    a[cmd::kSmoothInsideEdges2] = SmoothInsideEdges2;
    a[cmd::kTesselateEdgeIntersection] = TesselateEdgeIntersection;
    a[cmd::kShowOctalTree] = ShowOctalTree;
}
