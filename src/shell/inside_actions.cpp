/*
 * Runs the repairs that delete, turn or mark parts of the object by what is seen from sets of
 * orientations or lies inside the view area. A repair checks its preconditions, calls a mesh
 * function and hands the outcome to ApplyMeshChange, which updates the derived data, tells the
 * user and records the undo step; a count of zero goes as kNone, so no step is recorded. Marking
 * only fills the mesh's inside-vertex bits and count, which the removals by marks need first. The
 * long passes report to a monitor that polls the window's events and can stop them before any face
 * is changed.
 */
#include "shell/inside_actions.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/tag_code.h"
#include "mesh/chunks.h"
#include "mesh/inside_faces.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh/vertex_cleanup.h"
#include "render/frame_renderer.h"
#include "render/view_state.h"
#include "render/visibility.h"
#include "shell/app.h"
#include "shell/mesh_change.h"
#include "shell/render_settings.h"
#include "ui/command_states.h"
#include "ui/dispatch.h"

namespace {

App& AppOf(void* context) { return *static_cast<App*>(context); }

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

// Shows how far a pass is and takes the window's events between its batches: Escape stops
// the pass; closing the window stops it and ends the program; a new size is taken at once;
// a button's release ends its press, so no drag goes on after the pass without a held
// button. Other events are dropped: the object is not there to be edited while the pass runs.
class EscapeMonitor final : public PassMonitor {
public:
    // The text is held as a view, so its characters must outlive the monitor; the callers pass
    // string literals.
    EscapeMonitor(App& app, std::string_view text) : app_(app), text_(text) {}
    bool Continue(uint32_t done, uint32_t total) override
    {
        char line[96];
        // The product is taken in 64 bits because done * 100 passes 32 bits from 42,949,673 on. A
        // total of 0 divides by 1 instead.
        std::snprintf(line, sizeof line, "%.*s %u%%", int(text_.size()), text_.data(),
                      unsigned(uint64_t(done) * 100 / (total ? total : 1)));
        SetStatusText(app_, line);
        WindowEvent e;
        // Each call empties the event queue, so input does not pile up during a long pass. A stop
        // returns at once and leaves the later events in the queue for the main loop.
        while (app_.platform.PollEvent(e)) {
            if (e.kind == EventKind::kKeyDown && e.key == key::kEscape)
                return false;
            if (e.kind == EventKind::kQuit) {
                app_.quit = true;
                return false;
            }
            if (e.kind == EventKind::kResize)
                ResizeWindow(app_, e.x, e.y);
            if (e.kind == EventKind::kLeftUp || e.kind == EventKind::kRightUp)
                EndPointerPress(app_, e.kind);
        }
        return true;
    }

private:
    App& app_;
    std::string_view text_;
};

void ShowStopped(App& app, std::string_view what)
{
    ShowNotice(app, std::string(what) + " stopped: the object is unchanged.");
}

// "remove inside faces" and "crop front" (`name`, the step): keep the faces seen from the
// orientations.
void KeepSeenFaces(App& app, std::span<const Orientation> orientations, std::string_view text,
                   std::string_view name)
{
    if (!HasObject(app))
        return FailCommand(app, StepTitle(name) + ": there is no object.");
    app.progress.Show(text);
    EscapeMonitor monitor(app, text);
    Block<uint8_t> visible;
    // The pass writes its flags into a separate block, and faces are dropped only after it has
    // finished, so a stop has nothing to restore.
    if (!FindVisibleFaces(visible, app.mesh, orientations, tags::kMax, monitor)) {
        ShowStopped(app, StepTitle(name));
        return;
    }
    // Read before the faces are dropped, because the block holds flags for the old faces and the
    // scan below must cover exactly those.
    const uint32_t before = app.mesh.faceCount;
    const uint32_t dropped = KeepFlaggedFaces(app.mesh, visible.data());
    // Zero has two causes, told apart by the flags: with no flag set KeepFlaggedFaces leaves the
    // object whole instead of emptying it, and with every flag set there is nothing to drop.
    if (dropped == 0) {
        const bool noneSeen =
            std::none_of(visible.data(), visible.data() + before, [](uint8_t v) { return v != 0; });
        return ApplyMeshChange(
            app, {std::string(name), MeshUpdate::kNone,
                  StepTitle(name) + (noneSeen ? ": no face is seen, the object is kept."
                                              : ": every face is seen.")});
    }
    ApplyMeshChange(app, {std::string(name), MeshUpdate::kRebuild,
                          StepTitle(name) + ": " + std::to_string(dropped) + " faces removed"});
}

// This action and the next differ only in their orientations and texts; the name is also the undo
// step's name.
void RemoveInsideFacesAction(void* c, int)
{
    KeepSeenFaces(AppOf(c), InsideFaceOrientations(), "Remove inside faces..",
                  "remove inside faces");
}

void CropFrontAction(void* c, int)
{
    KeepSeenFaces(AppOf(c), CropFrontOrientations(), "Crop front..", "crop front");
}

void CropFacesAction(void* c, int)
{
    App& app = AppOf(c);
    // The area is drawn over the object as it is seen now: positions computed now, not
    // taken from a frame that may be older than the object.
    if (!HasObject(app) || !ComputeSeenObject(app))
        return FailCommand(app, "Crop faces: there is no object.");
    // Tests the faces at the positions ComputeSeenObject has just computed, so nothing may change
    // the object or the view between the two calls. The area is in view pixels, x0, y0, x1, y1.
    const uint32_t dropped = CropFaces(app.mesh, app.layout.tessellationArea);
    if (dropped == 0)
        return ApplyMeshChange(
            app, {"crop faces", MeshUpdate::kNone, "Crop faces: every face lies inside the area"});
    // note: deleting every face is what was asked; the step can be undone.
    ApplyMeshChange(app, {"crop faces", MeshUpdate::kRebuild,
                          app.mesh.faceCount == 0
                              ? std::string("Crop faces: no face lies inside the area.")
                              : "Crop faces: " + std::to_string(dropped) + " faces removed"});
}

// Runs for both new states of the command. The old marks are released first, so switching off ends
// there and switching on never mixes old marks with new ones.
void MarkInsideVerticesAction(void* c, int)
{
    App& app = AppOf(c);
    Mesh& mesh = app.mesh;
    mesh.insideVertexBits.Release();
    mesh.insideVertexCount = 0;
    if (IsCommandOn<cmd::kMarkInsideVertices>(app.commands) && HasObject(app)) {
        const std::string_view text = "Mark inside vertices..";
        app.progress.Show(text);
        EscapeMonitor monitor(app, text);
        InsideVertexMarks marks;
        if (FindInsideVertices(marks, mesh, std::nullopt, InsideVertexOrientations(), tags::kMax,
                               monitor)) {
            // The marks are built in a local record and moved into the mesh only when the pass
            // completes, so bits and count always come from the same full pass.
            mesh.insideVertexBits = std::move(marks.bits);
            mesh.insideVertexCount = marks.insideCount;
        } else {
            // The command's new state was already in place when the action began. It goes back to
            // off because there are no marks to show, and the menu is redrawn to agree.
            SetCommandState<cmd::kMarkInsideVertices>(app.commands, OffOn::kOff);
            RedrawMenu(app);
            ShowStopped(app, "Mark inside vertices");
        }
    }
    // Marking changes no face, so it bypasses ApplyMeshChange and records no undo step; the panel
    // has to be redrawn here.
    DrawStatisticsPanel(app);
}

void RemoveInsideMarkedAction(void* c, int)
{
    App& app = AppOf(c);
    Mesh& mesh = app.mesh;
    // Both marking commands must be on and both sets of marks must fit the present mesh, since the
    // removal reads them by index.
    if (!IsCommandOn<cmd::kMarkIntersectedEdges>(app.commands) ||
        !IsCommandOn<cmd::kMarkInsideVertices>(app.commands) || !InsideMarksFit(mesh) ||
        !CollidedMarksFit(mesh)) {
        return FailCommand(app, "Mark inside vertices and intersected edges first.");
    }
    constexpr std::string_view name = "remove triangles with inside vertices";
    const uint32_t removed = RemoveInsideTriangles(mesh);
    if (removed == 0)
        return ApplyMeshChange(app, {std::string(name), MeshUpdate::kNone,
                                     "Remove triangles with inside vertices: none found"});
    // The refresh cleans out deleted faces and then unused vertices before it fits the object, and
    // the marks are discarded after it. Another removal therefore needs new marks.
    ApplyMeshChange(
        app, {std::string(name), MeshUpdate::kRefresh,
              "Remove triangles with inside vertices: " + std::to_string(removed) + " removed"});
}

void RemoveAllInnerAction(void* c, int)
{
    App& app = AppOf(c);
    Mesh& mesh = app.mesh;
    // Unlike the removal above, this one does not ask whether the marking command is on, so it
    // also accepts marks made by MarkInsideVerticesInChunk, which leaves the command's state
    // alone.
    if (!InsideMarksFit(mesh))
        return FailCommand(app, "Mark inside vertices first.");
    constexpr std::string_view name = "remove all inner triangles";
    const uint32_t removed = RemoveInnerTriangles(mesh);
    // Nothing removed: the marks still describe the object and stay.
    if (removed == 0)
        return ApplyMeshChange(
            app, {std::string(name), MeshUpdate::kNone, "Remove all inner triangles: none found"});
    ApplyMeshChange(app, {std::string(name), MeshUpdate::kRefresh,
                          "Remove all inner triangles: " + std::to_string(removed) + " removed"});
}

void FixNormalVectorAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Fix normal vector: there is no object.");
    // One orientation drawn from the App's generator: each run fixes the faces seen from
    // its own orientation, so repeated runs fix more.
    const Orientation o{uint8_t(RandomRange(app.random, 0, 256)),
                        uint8_t(RandomRange(app.random, 0, 256)),
                        uint8_t(RandomRange(app.random, 0, 256))};
    // The casts above keep each angle within 0 to 255. A result of zero speaks for this
    // orientation only; another run may still find faces to turn.
    const uint32_t turned = FixFaceOrientation(app.mesh, o);
    if (turned == 0)
        return ApplyMeshChange(app, {"fix normal vector", MeshUpdate::kNone,
                                     "Fix normal vector: no face seen from behind"});
    ApplyMeshChange(app, {"fix normal vector", MeshUpdate::kRefresh,
                          "Fix normal vector: " + std::to_string(turned) + " faces turned"});
}

}  // namespace

// Fills only its own entries of the table. The actions cast the context back to App without a
// check, so the table must be run with an App as its context.
void AddInsideActions(ActionTable& table)
{
    CommandAction* a = table.actions;
    a[cmd::kRemoveInsideFaces] = RemoveInsideFacesAction;
    a[cmd::kCropFaces] = CropFacesAction;
    a[cmd::kCropFront] = CropFrontAction;
    a[cmd::kMarkInsideVertices] = MarkInsideVerticesAction;
    a[cmd::kRemoveInsideMarked] = RemoveInsideMarkedAction;
    a[cmd::kFixNormalVector] = FixNormalVectorAction;
    a[cmd::kRemoveAllInner] = RemoveAllInnerAction;
}

void MarkInsideVerticesInChunk(App& app, uint32_t pickedChunk)
{
    Mesh& mesh = app.mesh;
    // A pick equal to chunkCount is let through and left to ChunkOfPick; only larger ones are
    // refused. Chunk numbers must exist for all faces, or the pass would have none to select by.
    if (!HasObject(app) || pickedChunk > mesh.chunkCount || mesh.faceChunk.size() < mesh.faceCount)
        return;
    mesh.insideVertexBits.Release();
    mesh.insideVertexCount = 0;
    const std::string_view text = "Mark inside vertices..";
    app.progress.Show(text);
    EscapeMonitor monitor(app, text);
    InsideVertexMarks marks;
    if (FindInsideVertices(marks, mesh, ChunkOfPick(pickedChunk, mesh.chunkCount),
                           InsideVertexOrientations(), tags::kMax, monitor)) {
        mesh.insideVertexBits = std::move(marks.bits);
        mesh.insideVertexCount = marks.insideCount;
    } else {
        // No command is switched off here, as this operation did not switch one on. The earlier
        // marks are already gone, while the faces are as before.
        ShowStopped(app, "Mark inside vertices");
    }
    DrawStatisticsPanel(app);
}

// False means that no face was deleted, whether the marks were missing, the pick was out of range
// or nothing qualified. Only missing marks are reported to the user.
bool DeleteFrontFacesInChunk(App& app, uint32_t pickedChunk)
{
    Mesh& mesh = app.mesh;
    if (!InsideMarksFit(mesh)) {
        FailCommand(app, "Mark inside vertices first.");
        return false;
    }
    if (pickedChunk > mesh.chunkCount)
        return false;
    // The deletion bypasses ApplyMeshChange, so no derived array is updated and no undo step
    // recorded at this point; that is why the caller must act on true.
    const bool deleted =
        DeleteOuterFacesOfChunk(mesh, ChunkOfPick(pickedChunk, mesh.chunkCount)) != 0;
    DrawStatisticsPanel(app);
    return deleted;
}
