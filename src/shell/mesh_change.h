#pragma once
// The one road every change of the object takes. A command, a chunk operation, a load, a
// join or a tool changes `vertices` and `faces` (or finds nothing to change) and then calls
// ApplyMeshChange, which brings the derived arrays up to date as the change needs, drops the
// analyses and their marks when the object really changed, redraws the statistics and the
// menu, records the undo step and writes one status-line summary. No action calls the
// rebuild steps itself: a new kind of change gets a MeshUpdate here.
//
// Undo: every change recorded here is a step of app.history (mesh/mesh_history), which keeps
// the vertices, the faces and the join record of each state; undo and redo write a state
// back and derive the rest again. A pass stopped by Escape changes nothing and so records
// nothing. The analyses, the pick and the view are not part of a step.
#include <string>
#include <string_view>

struct App;

// What the derived arrays need after a change.
enum class MeshUpdate : uint8_t {
    kNone,          // nothing changed: analyses, marks and history stay as they are
    kDerived,       // the change brought its own derived arrays up to date (a load, a join)
    kRefresh,       // counts did not grow: fit, normals, chunks, edges in the arrays there are
    kRebuild,       // counts may have grown: the rebuild with the arrays allocated anew
    kRebuildFresh,  // the operation installed arrays sized for its counts: the rebuild in them
    kReordered,     // faces and vertices reordered, positions and corners kept: edges and
                    // texture coordinates
    kPositions,     // vertices moved in place, no face changed: normals and texture
                    // coordinates, the object not fitted again (an edit in the view)
};

struct MeshChange {
    std::string name;  // the undo step, as the user knows it: "remove inside faces" (owned:
                       // a change is often built from a text made on the spot)
    MeshUpdate update = MeshUpdate::kNone;
    std::string summary;  // the status line after it; empty: the mode shows as usual
};

// Runs the road for a change already made to app.mesh (see the top of this file). A change
// with MeshUpdate::kNone only shows its summary.
void ApplyMeshChange(App& app, const MeshChange& change);

// Ctrl+Z: writes the object as it was before the last change back, rebuilds its derived
// arrays, drops the analyses and the pick, and says "Undone: NAME" ("Nothing to undo").
void UndoMeshChange(App& app);
// Ctrl+Shift+Z and Ctrl+Y: the change undone last again ("Redone: NAME", "Nothing to
// redo").
void RedoMeshChange(App& app);

// Forgets every step: the object as it is now becomes the first state (start-up).
void ResetMeshHistory(App& app);

// The heading of a step in the status line: its name with a capital ("Remove cracks: ...").
std::string StepTitle(std::string_view name);

// A command that could not do what was asked: says why in the status line and leaves the
// reason in app.commandFailure (the command line's --do reports it and fails).
void FailCommand(App& app, std::string_view reason);
