#pragma once
// The application record: one instance of every state record of the program, and the
// operations that need more than one of them (the status line, painting, the menu and
// statistics redraws). Only the command actions, the window procedure and the frame driver
// see the whole App; everything below takes the records it needs.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/block.h"
#include "base/platform.h"
#include "base/progress.h"
#include "base/random.h"
#include "base/vecmath.h"
#include "formats/file_image.h"
#include "formats/save.h"
#include "mesh/mesh.h"
#include "mesh/mesh_history.h"
#include "mesh/octal_tree.h"
#include "render/pick.h"
#include "render/shadows.h"
#include "render/view_state.h"
#include "shell/layout.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"
#include "tools/builtin_surfaces.h"
#include "tools/curves.h"
#include "ui/commands.h"
#include "ui/dispatch.h"
#include "ui/file_picker.h"
#include "ui/menu.h"

struct App;

// A pointer position in client pixels.
struct Point {
    int32_t x = 0, y = 0;
};

// The state of the mouse between events. The picked element, its drag and the handle
// values live in the view state, which the renderer reads.
struct Interaction {
    bool leftHeld = false;  // the left button is down (pressed here, not yet released)
    bool leftDrag = false;  // a left-button drag on the view
    Point leftDragStart, leftDragEnd;
    uint32_t leftDragPoint = kNoPick;  // control or lattice point picked by this press
                                       // (a pick value of render/pick.h), kNoPick none
    Point rotationPress;               // where the custom-rotation drag started; x 0: none
    Point rotationOffset;              // pointer minus rotationPress during that drag
    bool rightDrag = false;
    Point rightDragLast;
    uint8_t cornerDrag = 0;       // tessellation-area corner dragged: 1 (x1, y1), 2 (x0, y0)
    uint8_t draggedHandle = 0;    // control-area handle 1 .. 9, 0 none
    uint8_t sketchState = 0;      // 0 idle, 1 drawing, 2 finished
    uint32_t keyInHand = 0;       // the key press being handled; 0 between events
    Block<uint8_t> sketchCanvas;  // one bit per view pixel where the sketch passed
};

// Start-up choices from the command line.
struct AppOptions {
    std::optional<std::string> startFile;  // open this instead of asking
    bool trace = false;                    // print status texts and commands to stdout
    bool timing = false;                   // print the time to the first painted frame
    uint64_t startMicros = 0;              // process start on the monotonic clock (--timing)
    // A terminal where the status line's progress texts are also shown, each written over
    // the last on one line (a carriage return, the text, erase to the end of the line): a
    // run without a window shows how far a long pass is. Null: nowhere.
    std::FILE* progressEcho = nullptr;
};

// The App's progress sink: each text goes to the status line and is painted at once.
class StatusProgress final : public Progress {
public:
    explicit StatusProgress(App& app) : app_(app) {}
    void Show(std::string_view text) override;

private:
    App& app_;
};

// The deformation lattice: 56 points and their rest positions.
struct DeformationLattice {
    std::array<Vec3, kLatticePointCount> points{};
    std::array<Vec3, kLatticePointCount> rest{};
};

struct App {
    explicit App(Platform& windowPlatform, AppOptions appOptions = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Platform& platform;
    AppOptions options;

    Layout layout;
    FrameBuffers buffers;
    Mesh mesh;
    MeshHistory history;           // undo and redo of the object (shell/mesh_change)
    bool historyDropSaid = false;  // the status line said once that old steps were dropped
    OctalCounts octalCounts{};     // "show octal tree": faces per node, counted when switched on
    ViewState view;
    TextureMaps maps;
    Lights lights;
    SplineCurve curve;
    CommandTable commands;
    Menu menu;
    Interaction interaction;
    Random random;
    DeformationLattice lattice;
    ShadowPlane shadowPlane = kDefaultShadowPlane;  // "display shadow", "randomize shadow"
    LightDepthImages lightDepthImages;              // while "show RP shadows" is on
    ActionTable actions;  // set by Startup (shell/command_actions): the App sits below them

    FileImages objectFiles;  // the file the object came from, kept to rebuild it
    FileImage pictureFile;   // the last texture picture read
    SaveLetter saveLetter;
    FilePickerMemory objectDialog;
    FilePickerMemory textureDialog;

    std::string statusText;
    std::string notice;  // a failure to show instead of the mode for a while
    // Why the last command failed, set by its action (FailCommand); empty when it did what
    // was asked. A run without a window clears it before each command and stops on it.
    std::string commandFailure;
    uint64_t noticeUntilMicros = 0;
    StatusProgress progress{*this};
    bool quit = false;
    int exitCode = 0;
    uint64_t frameCount = 0;
};

// Fills the status line with black, draws the text in white at (1, 1) and paints at once,
// so a progress text shows before the long operation it announces.
void SetStatusText(App& app, std::string_view text);

// Shows a text that must be read (a file that could not be used) in the status line, where
// it stays for a few seconds instead of giving way to the shading mode at the next frame.
void ShowNotice(App& app, std::string_view text);

// The status line text of the next frame: the notice while it lasts, else the mode.
std::string_view FrameStatusText(const App& app);

// Draws the status line without painting (the frame driver paints once afterwards).
void DrawStatusText(App& app, std::string_view text);

// Copies the three bitmaps into the window: the view at (0, 30), the status line at (1, 1)
// and the menu panel right of the view. The statistics are drawn into the panel first.
void PaintWindow(App& app);

// Redraws the menu items (clear: black first) into the panel.
void RedrawMenu(App& app, bool clear = true);

// Redraws the statistics area of the panel from the mesh.
void DrawStatisticsPanel(App& app);

// Redraws the control area of the panel from the edit sliders and recomputes the edit
// profile the part edit bends by (tools/control_area).
void RedrawControlArea(App& app);

// Discards the mesh's analyses (inside vertices, collided edges) and switches their marks
// ("mark inside vertices", "mark intersected edges") off: after any change of the object's
// vertices, faces or edges the analyses describe another object.
void DiscardAnalysesAndMarks(App& app);

// A new client size (also while the open dialog runs): the frame is the width and the
// height plus 30, each raised to at least 640 x 440; the view and its buffers are made
// again, the zoom and the menu panel are kept.
void ResizeWindow(App& app, int32_t width, int32_t height);

// Ends the press of a button (`release`: kLeftUp or kRightUp) wherever its release arrives,
// in the window procedure or while a long pass holds the events: no drag, turn or handle
// goes on without a held button. A left press on a picked element that moved it asks the
// next frame to write the move; a press that only picked leaves the object as it was.
void EndPointerPress(App& app, EventKind release);

// Resets the sketch and the element edit (after a load and when the part to edit changes).
void ResetSketchAndEdit(App& app);

// Writes a line to stdout when tracing (--trace); the end-to-end test reads these.
void Trace(const App& app, const char* format, ...) __attribute__((format(printf, 2, 3)));
