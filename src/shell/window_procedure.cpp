#include "shell/window_procedure.h"

#include <algorithm>
#include <iterator>

#include "render/pick.h"
#include "render/tessellation_area.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/mesh_change.h"
#include "shell/object_loading.h"
#include "shell/picture_loading.h"
#include "tools/control_area.h"
#include "ui/command_states.h"

namespace {

Point ViewPoint(int32_t x, int32_t y) { return {x, y - kViewTop}; }

Point ClampToEditLimit(const App& app, Point p)
{
    return {std::clamp<int32_t>(p.x, 6, app.layout.editLimit[0]),
            std::clamp<int32_t>(p.y, 6, app.layout.editLimit[1])};
}

// The drag of the picked element: start and end view positions (the depth step stays).
void SetDrag(ViewState& view, Point start, Point end)
{
    view.drag.startX = int16_t(start.x);
    view.drag.startY = int16_t(start.y);
    view.drag.endX = int16_t(end.x);
    view.drag.endY = int16_t(end.y);
}

// The menu item drawn under the client position (x, y), or -1: the panel lies right of
// the view from the top row, and only its drawn items can be chosen.
int MenuItemAt(const App& app, int32_t x, int32_t y)
{
    const Layout& l = app.layout;
    if (x < l.viewWidth || x >= l.viewWidth + l.panelWidth)
        return -1;
    return HitMenuItem(app.menu, x - l.viewWidth, y, l.panelWidth, l.itemAreaHeight);
}

bool InControlArea(const App& app, int32_t x, int32_t y)
{
    const Layout& l = app.layout;
    return x >= l.viewWidth && x < l.viewWidth + l.panelWidth && y >= l.controlTop &&
           y < l.controlTop + kControlRows;
}

// What a press on the view picked in the pick buffer, by the kind the overlays wrote.
enum class PressResult : uint8_t {
    kNothing,   // no marker under the pointer
    kPicked,    // a chunk, an element or a point was picked: the press starts no turn
    kConsumed,  // a chunk operation ran on the pick: the press ends there
};

// The element numbering "edit mesh" uses in ViewState::selectedElement (a vertex number + 1,
// a face index, an edge number + 1) for a pick of the kind the edited element needs.
int32_t SelectedElementOf(EditElement element, uint32_t pick)
{
    uint32_t index = 0;
    switch (element) {
    case EditElement::kVertex:
        return PickOf(pick, PickKind::kVertex, index) ? int32_t(index + 1) : -1;
    case EditElement::kFace: return PickOf(pick, PickKind::kFace, index) ? int32_t(index) : -1;
    case EditElement::kEdge: return PickOf(pick, PickKind::kEdge, index) ? int32_t(index + 1) : -1;
    case EditElement::kOff: break;
    }
    return -1;
}

// A press on the view: starts a sketch and takes what the overlays marked under the
// pointer: a chunk (the current chunk, and the chunk operation when one is chosen), an
// element of "edit mesh" (its drag), a control or lattice point (the tools' drag). Each
// reader takes only the kind it works on.
PressResult PressOnView(App& app, Point vp)
{
    Interaction& in = app.interaction;
    const CommandTable& c = app.commands;
    if (IsCommandOn<cmd::kSketchNewObject>(c))
        in.sketchState = 1;
    app.view.drag.depthTenths = 0;
    const uint32_t picked =
        app.buffers.view.pick[size_t(vp.y) * app.layout.viewWidth + size_t(vp.x)];
    if (picked == kNoPick)
        return PressResult::kNothing;
    uint32_t chunk = 0;
    if (PickOf(picked, PickKind::kChunk, chunk))
        app.mesh.currentChunk = int32_t(chunk);
    const PickKind kind = PickKindOf(picked);
    if (kind == PickKind::kControlPoint || kind == PickKind::kLatticePoint)
        in.leftDragPoint = picked;
    app.view.selectedElement = SelectedElementOf(CommandState<cmd::kEditMesh>(c), picked);
    if (!IsCommandOn<cmd::kChunkOperations>(c))
        return PressResult::kPicked;
    RunChunkOperation(app, picked);
    // The operation was this click's whole work: whatever the pass did with the queue, the
    // press is over, and later pointer moves drag nothing.
    EndPointerPress(app, EventKind::kLeftUp);
    return PressResult::kConsumed;
}

// A press in the control area grabs the handle under the pointer: the area marks each
// handle's pixels with its number in the fourth byte.
void GrabHandle(App& app, int32_t x, int32_t y)
{
    const size_t index = size_t(y) * app.layout.panelWidth + size_t(x - app.layout.viewWidth);
    const uint8_t id = uint8_t(app.buffers.menuPanel[index] >> 24);
    app.interaction.draggedHandle = id >= 1 && id <= 9 ? id : 0;
}

// A press on the view that starts a drag: of a corner of the tessellation area when one
// of its handles is under the pointer (returns true: a handle was grabbed), else of the
// picked element.
bool StartViewDrag(App& app, Point vp, bool areaOn)
{
    const uint8_t corner = areaOn ? TessellationHandleAt(app.buffers.view, vp.x, vp.y) : 0;
    if (corner != 0) {
        app.interaction.cornerDrag = corner;
        return true;
    }
    SetDrag(app.view, vp, vp);
    return false;
}

// A press on a drawn menu item marks it pressed; the release chooses it.
void PressMenu(App& app, int32_t x, int32_t y)
{
    const int index = MenuItemAt(app, x, y);
    if (index < 0)
        return;
    PressMenuItem(app.menu, index, PanelBitmap(app.buffers, app.layout));
    RedrawMenu(app, false);
    PaintWindow(app);
}

void LeftDown(App& app, const WindowEvent& e)
{
    Interaction& in = app.interaction;
    const CommandTable& c = app.commands;
    in.leftHeld = true;
    in.leftDragPoint = kNoPick;  // a point is dragged only when this press picks one
    const PartToEdit part = CommandState<cmd::kChoosePartToEdit>(c);
    if (IsSketchedPart(part) && in.sketchState != 2)
        in.sketchState = 1;
    const bool inView = InView(app, e.x, e.y);
    const Point vp = ViewPoint(e.x, e.y);
    const PressResult press = inView ? PressOnView(app, vp) : PressResult::kNothing;
    if (press == PressResult::kConsumed)
        return;
    if (!in.leftDrag) {
        in.leftDrag = true;
        in.leftDragStart = in.leftDragEnd = {e.x, e.y};
    }
    bool grabbed = press == PressResult::kPicked;
    if (part != PartToEdit::kOff && InControlArea(app, e.x, e.y)) {
        GrabHandle(app, e.x, e.y);
        grabbed |= in.draggedHandle != 0;
    }
    const bool splines = IsCommandOn<cmd::kSplinesObjects>(c);
    const bool areaOn = CommandState<cmd::kSetTesselateArea>(c) == OnOff::kOn;
    if ((splines || areaOn || IsCommandOn<cmd::kEditMesh>(c)) && inView)
        grabbed |= StartViewDrag(app, vp, areaOn);
    // A press that picks or grabs something is about that thing: it does not turn the view.
    if (!splines && !grabbed && CommandState<cmd::kRotaryAxle>(c) == RotaryAxle::kCustom)
        in.rotationPress = {e.x, e.y};
    if (c.pending == 0)
        PressMenu(app, e.x, e.y);
}

// While a handle is grabbed the pointer, relative to the control area, moves it: the
// sliders keep the pointer's position even past the area's edges (the area draws the
// handle clamped), then the statistics, the area with its profile and the menu are redrawn.
void DragHandle(App& app, int32_t x, int32_t y)
{
    const HandleSlots slots = kHandleSlots[app.interaction.draggedHandle];
    if (slots.x >= 0)
        app.view.editSliders[size_t(slots.x)] = int16_t(x - app.layout.viewWidth);
    app.view.editSliders[size_t(slots.y)] = int16_t(y - app.layout.controlTop);
    DrawStatisticsPanel(app);
    RedrawControlArea(app);
    RedrawMenu(app);
}

void MouseMove(App& app, const WindowEvent& e)
{
    Interaction& in = app.interaction;
    const bool inView = InView(app, e.x, e.y);
    const Point vp = ViewPoint(e.x, e.y);
    if (in.sketchState == 1 && inView && !in.sketchCanvas.empty()) {
        const size_t bit = size_t(vp.y) * app.layout.viewWidth + size_t(vp.x);
        if (bit / 8 < in.sketchCanvas.size())
            in.sketchCanvas[bit / 8] |= uint8_t(1u << (bit % 8));
    }
    if (in.leftDrag)
        in.leftDragEnd = {e.x, e.y};
    const CommandTable& c = app.commands;
    if (!in.leftHeld && !in.rightDrag)
        return;  // no button is held (its release may have come during a long pass)
    if (IsCommandOn<cmd::kChoosePartToEdit>(c) && in.draggedHandle >= 1 && in.draggedHandle <= 9) {
        DragHandle(app, e.x, e.y);
        return;
    }
    if (IsCommandOn<cmd::kSplinesObjects>(c) || IsCommandOn<cmd::kChoosePartToEdit>(c) ||
        CommandState<cmd::kRotaryAxle>(c) == RotaryAxle::kCustom) {
        if (in.rotationPress.x != 0)
            in.rotationOffset = {e.x - in.rotationPress.x, e.y - in.rotationPress.y};
    }
    MoveTessellationCorner(app.layout.tessellationArea, in.cornerDrag, vp.x, vp.y,
                           app.layout.editLimit[0], app.layout.editLimit[1]);
    if (in.rightDrag) {
        // The texture follows the pointer: the shift is the last position minus this one.
        ShiftTexture(app.maps, in.rightDragLast.x - e.x, in.rightDragLast.y - e.y);
        in.rightDragLast = {e.x, e.y};
        return;
    }
    if (in.leftHeld && app.view.selectedElement != -1) {
        const Point end = ClampToEditLimit(app, vp);
        app.view.drag.endX = int16_t(end.x);
        app.view.drag.endY = int16_t(end.y);
    }
}

void LeftUp(App& app, const WindowEvent& e)
{
    Interaction& in = app.interaction;
    if (in.sketchState == 1) {
        // FIXME: turning the sketch into an area or an object comes with the sketch tools.
        in.sketchState = 2;
    }
    // The press ends wherever the button is released: the pressed frame goes before the
    // menu is redrawn, also when the release is over the view.
    const int pressed = PressedMenuItem(app.menu);
    ReleaseMenuItems(app.menu);
    RedrawMenu(app);
    // FIXME: moving the spline's or the lattice's picked point comes with those tools.
    EndPointerPress(app, EventKind::kLeftUp);
    if (app.commands.pending == 0 && pressed >= 0 && MenuItemAt(app, e.x, e.y) == pressed) {
        const int command = app.menu.items[size_t(pressed)].command;
        Trace(app, "menu: %d", command);
        ChooseAndDispatch(app, command);
    }
}

void Wheel(App& app, const WindowEvent& e)
{
    const int32_t delta = e.wheel / 2;  // 60 per notch
    if (e.x > app.layout.viewWidth) {
        if (ScrollMenuWithinLimits(app.menu, delta, app.layout.itemAreaHeight)) {
            RedrawMenu(app);
            PaintWindow(app);
        }
        return;
    }
    if (app.view.selectedElement != -1)
        app.view.drag.depthTenths = int16_t(app.view.drag.depthTenths + delta);
    // FIXME: otherwise the sculpt brush at the pointer, with the tool.
}

}  // namespace

bool InView(const App& app, int32_t x, int32_t y)
{
    return x >= 0 && x < app.layout.viewWidth && y - kViewTop >= 0 &&
           y - kViewTop < app.layout.viewHeight;
}

namespace {

// A key pressed with Ctrl or Alt held and what it does. `held` is the exact set of mods::
// bits, so Ctrl+Shift+Z is a chord of its own and Ctrl+Alt+Z none of these.
struct Chord {
    uint32_t key;
    uint8_t held;
    void (*run)(App&);
};
constexpr Chord kChords[] = {
    {'Z', mods::kCtrl, UndoMeshChange},
    {'Z', mods::kCtrl | mods::kShift, RedoMeshChange},
    {'Y', mods::kCtrl, RedoMeshChange},
};

constexpr bool ChordsAreChordsAndDistinct()
{
    for (size_t i = 0; i < std::size(kChords); ++i) {
        // note: `run` is not compared with null here: the sanitizer build cannot evaluate
        // the address of a function defined elsewhere at compile time.
        if (!(kChords[i].held & (mods::kCtrl | mods::kAlt)))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (kChords[j].key == kChords[i].key && kChords[j].held == kChords[i].held)
                return false;
    }
    return true;
}
static_assert(ChordsAreChordsAndDistinct(), "every chord holds Ctrl or Alt and is listed once");

// A key without Ctrl or Alt (Shift alone leaves the key plain: Shift+S still sets the
// speed): the first command in menu order with that shortcut, then the fixed keys.
void HandlePlainKey(App& app, uint32_t keyCode)
{
    if (keyCode == key::kUp)
        return;
    if (app.commands.pending == 0 && keyCode <= 0xFF) {
        if (const int command = CommandKey(app.commands, uint8_t(keyCode))) {
            Trace(app, "key: %d", command);
            RedrawMenu(app);
            DispatchCommand(app.commands, app.actions);
        }
    }
    if (keyCode == 'M' || keyCode == 'N') {
        OpenObject(app, keyCode == 'M' ? LoadMode::kJoin : LoadMode::kReplace);
    } else if (keyCode == 'X') {
        OpenTexturePicture(app);
    } else if (keyCode == key::kEscape) {
        app.quit = true;
        app.exitCode = 0;
    }
}

}  // namespace

void HandleChord(App& app, uint32_t keyCode, uint8_t held)
{
    // As with a command's key: nothing runs under a command that has not finished.
    if (app.commands.pending != 0)
        return;
    for (const Chord& chord : kChords) {
        if (chord.key == keyCode && chord.held == held) {
            chord.run(app);
            return;
        }
    }
}

void HandleKeyDown(App& app, uint32_t keyCode, uint8_t held)
{
    // The key in hand while it is handled: a dialog it opens drops the text it types.
    app.interaction.keyInHand = keyCode;
    // note: a chord never falls back to its plain key: Ctrl+S must not set the speed, nor
    // Ctrl+N open a file or Ctrl+Escape end the program.
    if (held & (mods::kCtrl | mods::kAlt))
        HandleChord(app, keyCode, held);
    else
        HandlePlainKey(app, keyCode);
    app.interaction.keyInHand = 0;
}

void HandleEvent(App& app, const WindowEvent& e)
{
    Interaction& in = app.interaction;
    switch (e.kind) {
    case EventKind::kQuit: app.quit = true; break;
    case EventKind::kKeyDown: HandleKeyDown(app, e.key, e.mods); break;
    case EventKind::kLeftDown: LeftDown(app, e); break;
    case EventKind::kMouseMove: MouseMove(app, e); break;
    case EventKind::kLeftUp: LeftUp(app, e); break;
    case EventKind::kRightDown:
        if (IsCommandOn<cmd::kSplinesObjects>(app.commands))
            in.rotationPress = {e.x, e.y};
        in.rightDrag = true;
        in.rightDragLast = {e.x, e.y};
        break;
    case EventKind::kRightUp: EndPointerPress(app, EventKind::kRightUp); break;
    case EventKind::kWheel: Wheel(app, e); break;
    case EventKind::kResize: ResizeWindow(app, e.x, e.y); break;
    case EventKind::kDropFile: {
        // Opens the dropped file as "N" opens a chosen one.
        const std::string path = e.text;
        OpenObject(app, LoadMode::kReplace, &path);
        break;
    }
    case EventKind::kExposed: PaintWindow(app); break;
    case EventKind::kText:
    case EventKind::kNone: break;
    }
}
