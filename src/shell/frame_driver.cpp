#include "shell/frame_driver.h"

#include <algorithm>
#include <cstdio>

#include "base/os.h"
#include "render/frame_renderer.h"
#include "shell/app.h"
#include "shell/frame_hooks.h"
#include "shell/mesh_change.h"
#include "shell/render_settings.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

// The view's pixels for this frame, drawn by the renderer from the command states. An
// empty object goes through the renderer too: it clears or fades the view and draws the
// overlays that need no object (the sketch of a new one).
void RenderView(App& app)
{
    RenderSettings settings = RenderSettingsFromCommands(app.commands);
    AppFrameHooks hooks(app);
    settings.hooks = &hooks;
    settings.shadowPlane = app.shadowPlane;
    settings.lightDepthImages = &app.lightDepthImages;
    std::copy(app.layout.tessellationArea, app.layout.tessellationArea + 4,
              settings.tessellationArea);
    if (IsCommandOn<cmd::kShowOctalTree>(app.commands))
        settings.octalTree = &app.octalCounts;
    const FrameResult result =
        RenderScene(app.buffers.view, app.mesh, app.view, app.maps, app.lights, settings);
    if (result.deformationSubmitted)
        SetCommandState<cmd::kSubmitDeformation>(app.commands, OffOn::kOff);
    if (result.submitted) {
        // The frame wrote the view edits into the object's vertices: a change like any other.
        ApplyMeshChange(app, {result.deformationSubmitted ? "submit deformation" : "move element",
                              MeshUpdate::kPositions,
                              {}});
        // A submitted deformation put the handles back to rest: the area and its profile
        // follow, so the next frame bends nothing.
        RedrawControlArea(app);
    }
    if (result.layersRefused)
        ShowNotice(app, "Too many surface layers for depth peeling.");
}

// After each drawn frame: the chosen axis turns one step while "run" is on and no mesh
// edit is going on; the custom axle and the spline editor take the mouse's angles.
void AdvanceRotation(App& app)
{
    const CommandTable& c = app.commands;
    const bool advance = CommandState<cmd::kRunStop>(c) == RunStop::kRun &&
                         CommandState<cmd::kEditMesh>(c) == EditElement::kOff;
    StepAutoRotation(
        app.view, CommandState<cmd::kRotaryAxle>(c), advance, IsCommandOn<cmd::kSplinesObjects>(c),
        uint8_t(app.interaction.rotationOffset.x), uint8_t(app.interaction.rotationOffset.y));
}

}  // namespace

void RunFrame(App& app)
{
    FillPixels(app.buffers.view.pick.data(), app.buffers.view.pick.size(), 0xFFFFFFFFu);
    const bool drawWave = CommandState<cmd::kDrawWave>(app.commands) == OffOn::kOn;
    const bool fullViewTool =
        CommandState<cmd::kSplinesObjects>(app.commands) == SplinesObjects::kEdit || drawWave;
    if (fullViewTool) {
        // FIXME: the spline editor and the wave display draw here with their tools.
        Bitmap32 view = ViewBitmap(app.buffers, app.layout);
        FillPixels(view.pixels, size_t(view.width) * size_t(view.height), 0);
    } else {
        RenderView(app);
    }
    if (!drawWave)
        AdvanceRotation(app);
    // The status line shows the shading mode again after any progress text; drawn before
    // the one paint of the frame so the window is painted once.
    DrawStatusText(app, FrameStatusText(app));
    PaintWindow(app);
    if (app.frameCount++ == 0 && app.options.timing) {
        std::printf("first frame painted after %.1f ms\n",
                    double(os::MonotonicMicros() - app.options.startMicros) / 1000.0);
        std::fflush(stdout);
    }
}

bool MayIdle(const App& app)
{
    const CommandTable& c = app.commands;
    return !IsCommandOn<cmd::kSelectBezierObject>(c) && !IsCommandOn<cmd::kEditMesh>(c) &&
           !IsCommandOn<cmd::kSplinesObjects>(c) && CommandState<cmd::kSetSpeed>(c) == Speed::kIdle;
}

int MainLoop(App& app)
{
    while (!app.quit) {
        RunFrame(app);
        if (MayIdle(app))
            os::SleepMillis(8);
        WindowEvent event;
        if (app.platform.PollEvent(event))
            HandleEvent(app, event);
    }
    return app.exitCode;
}
