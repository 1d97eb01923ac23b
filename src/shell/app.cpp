/*
 * Draws the status line, menu, statistics and control area into the App's bitmaps and hands
 * finished bitmaps to the platform. Progress texts and notices go through DrawStatusText and are
 * presented at once, while the menu and control area redraws change only the panel, which
 * PaintWindow shows later. An empty menuPanel is the shared sign that the bitmaps do not exist
 * yet. The rest ends pointer presses, resets edits and resizes the frame, leaving requests in the
 * view state for the next frame.
 */
#include "shell/app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/os.h"
#include "mesh/statistics.h"
#include "tools/control_area.h"
#include "ui/command_states.h"

void StatusProgress::Show(std::string_view text) { SetStatusText(app_, text); }

// The App keeps a reference to the platform, so the platform must outlive it.
App::App(Platform& windowPlatform, AppOptions appOptions)
    : platform(windowPlatform), options(std::move(appOptions))
{}

void DrawStatusText(App& app, std::string_view text)
{
    // Compared with the previous text, so a status line redrawn unchanged is traced once.
    if (app.options.trace && text != app.statusText)
        Trace(app, "status: %.*s", int(text.size()), text.data());
    app.statusText.assign(text);
    Bitmap32 status = StatusBitmap(app.buffers);
    // The whole line is cleared, or a shorter text would leave the end of a longer one visible.
    FillPixels(status.pixels, app.buffers.statusLine.size(), 0);
    DrawText(status, 1, 1, text, 0xFFFFFFFF, app.layout.fontCell);
}

namespace {

void PaintStatusText(App& app, std::string_view text)
{
    DrawStatusText(app, text);
    // Only the status line changed: a long operation may announce several steps, and each
    // paint of the whole window would copy the view again.
    if (app.buffers.menuPanel.empty())
        return;
    const PaintPiece status{app.buffers.statusLine.data(), kStatusWidth, kStatusHeight, 1, 1};
    app.platform.Present({&status, 1});
}

}  // namespace

void SetStatusText(App& app, std::string_view text)
{
    // This test must come before PaintStatusText, which replaces statusText with the new text.
    if (app.options.progressEcho && text != app.statusText) {  // "0%" may come twice
        std::fprintf(app.options.progressEcho, "\r%.*s\x1b[K", int(text.size()), text.data());
        // The echoed text has no newline, so a line-buffered stream would hold it back without the
        // flush.
        std::fflush(app.options.progressEcho);
    }
    PaintStatusText(app, text);
}

void ShowNotice(App& app, std::string_view text)
{
    constexpr uint64_t kNoticeMicros = 3'000'000;
    app.notice.assign(text);
    app.noticeUntilMicros = os::MonotonicMicros() + kNoticeMicros;
    // Not echoed as progress: whoever runs without a window reports the notice itself.
    PaintStatusText(app, text);
}

// The result can be a view into app.notice: use it before the notice is next changed. An expired
// notice is passed over here but not cleared.
std::string_view FrameStatusText(const App& app)
{
    if (!app.notice.empty() && os::MonotonicMicros() < app.noticeUntilMicros)
        return app.notice;
    return ShadingModeName(app.commands[cmd::kDisplayingModel]);
}

void PaintWindow(App& app)
{
    if (app.buffers.menuPanel.empty() || app.buffers.view.color.empty())
        return;  // before start-up has made the bitmaps
    DrawStatisticsPanel(app);
    const Layout& l = app.layout;
    const PaintPiece pieces[] = {
        {app.buffers.view.color.data(), l.viewWidth, l.viewHeight, 0, kViewTop},
        {app.buffers.statusLine.data(), kStatusWidth, kStatusHeight, 1, 1},
        {app.buffers.menuPanel.data(), l.panelWidth, l.PanelHeight(), l.viewWidth, 0},
    };
    app.platform.Present(pieces);
}

void RedrawMenu(App& app, bool clear)
{
    if (app.buffers.menuPanel.empty())
        return;
    DrawMenu(PanelBitmap(app.buffers, app.layout), app.layout.itemAreaHeight, app.menu,
             app.commands, app.layout.fontCell, clear);
}

void DrawStatisticsPanel(App& app)
{
    if (app.buffers.menuPanel.empty())
        return;
    const Layout& l = app.layout;
    // A window into the panel, sharing its row width: with statisticsTop 10 and panelWidth 200 it
    // starts at pixel 2000. Text positions count from there.
    Bitmap32 area{app.buffers.menuPanel.data() + size_t(l.statisticsTop) * l.panelWidth,
                  l.panelWidth, kStatisticsRows};
    FillPixels(area.pixels, size_t(area.width) * size_t(area.height), 0);
    StatisticsLine lines[kMaxStatisticsLines];
    const size_t count = ListStatistics(lines, app.mesh);
    for (size_t i = 0; i < count; ++i)
        DrawText(area, lines[i].x, lines[i].y, lines[i].text, 0xFFFFFFFF, l.fontCell);
}

void RedrawControlArea(App& app)
{
    // DrawControlArea is given a start and a width but no height, so the two row constants must
    // agree.
    static_assert(kControlRows == kControlAreaRows);
    if (app.buffers.menuPanel.empty())
        return;
    const Layout& l = app.layout;
    DrawControlArea(app.buffers.menuPanel.data() + size_t(l.controlTop) * l.panelWidth,
                    l.panelWidth, app.view);
}

void DiscardAnalysesAndMarks(App& app)
{
    DiscardAnalyses(app.mesh);
    // Only the command table changes here; the panel shows the old states until RedrawMenu.
    SetCommandState<cmd::kMarkInsideVertices>(app.commands, OffOn::kOff);
    SetCommandState<cmd::kMarkIntersectedEdges>(app.commands, OffOn::kOff);
}

void EndPointerPress(App& app, EventKind release)
{
    Interaction& in = app.interaction;
    if (release == EventKind::kRightUp) {
        in.rightDrag = false;
        // An x of 0 means no rotation drag. The early return leaves a left press that is still
        // held untouched.
        in.rotationPress.x = 0;
        return;
    }
    ViewState& view = app.view;
    if (view.selectedElement != -1) {
        const ElementDrag& d = view.drag;
        // Depth counts by itself: equal start and end points with depthTenths 5 are a move, with 0
        // only a pick.
        const bool moved = d.endX != d.startX || d.endY != d.startY || d.depthTenths != 0;
        if (in.leftHeld && moved && !IsCommandOn<cmd::kSplinesObjects>(app.commands)) {
            // The selection and drag stay set, as the next frame needs them for the write.
            view.submitRequested = true;  // the next frame writes the move into the object
        } else {
            // A click that only picked changes nothing: no vertex is written back.
            view.selectedElement = -1;
            view.drag = {};
        }
    }
    // Cleared only now, because the decision above reads it.
    in.leftHeld = false;
    in.leftDrag = false;
    in.leftDragStart = in.leftDragEnd = {};
    in.leftDragPoint = kNoPick;
    in.draggedHandle = 0;
    in.cornerDrag = 0;
    // With splines on, a left release leaves rotationPress as it is.
    if (!IsCommandOn<cmd::kSplinesObjects>(app.commands))
        in.rotationPress = {};
}

void ResetSketchAndEdit(App& app)
{
    Interaction& in = app.interaction;
    in.sketchState = 0;
    app.view.selectedElement = -1;
    // Cancels a move still waiting for the next frame, which would otherwise outlive its
    // selection.
    app.view.submitRequested = false;
    app.view.drag = {};
}

void Trace(const App& app, const char* format, ...)
{
    if (!app.options.trace)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ResizeWindow(App& app, int32_t width, int32_t height)
{
    const int32_t w = std::max(width, kMinimumFrameWidth);
    // A client height of 400 gives 430 with the status strip, raised to 440.
    const int32_t h = std::max(height + kViewTop, kMinimumFrameHeight);
    // The layout comes first: the buffers and the view centre are both taken from its new sizes.
    ComputeLayout(app.layout, w, h);
    AllocateFrameBuffers(app.buffers, app.layout);
    SetViewCentre(app.view, app.layout.viewWidth, app.layout.viewHeight);  // the zoom is kept
    Trace(app, "view: %dx%d", app.layout.viewWidth, app.layout.viewHeight);
}
