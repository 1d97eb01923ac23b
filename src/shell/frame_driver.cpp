#include "shell/frame_driver.h"

#include <cstdio>

#include "base/os.h"
#include "render/frame_renderer.h"
#include "shell/app.h"
#include "shell/window_procedure.h"

namespace {

// The view's pixels for this frame, drawn by the renderer from the command states. An
// empty object goes through the renderer too: it clears or fades the view and draws the
// overlays that need no object (the sketch of a new one).
void RenderView(App& app)
{
    const RenderSettings settings = RenderSettingsFromCommands(app.commands);
    const FrameResult result = RenderScene(app.buffers.view, app.mesh, app.view, app.maps,
                                           app.lights, settings);
    if (result.deformationSubmitted) {
        app.commands.state[cmd::kSubmitDeformation] = 0;
        RedrawMenu(app);
    }
}

// The angles in the order of "rotary axle": "y" turns the first, "z" the second, "x" the
// third.
uint32_t* Angle(ViewState& view, uint8_t axis)
{
    uint32_t* angles[3] = {&view.angleY, &view.angleZ, &view.angleX};
    return angles[axis];
}

void AdvanceRotation(App& app)
{
    const CommandTable& c = app.commands;
    const bool splines = c[cmd::kSplinesObjects] != 0;
    const bool custom = c[cmd::kRotaryAxle] == 3;
    if (!splines && !custom) {
        // "run" and no mesh edit: one step about the chosen axis ("y" turns the first
        // angle, "z" the second, "x" the third).
        if (c[cmd::kRunStop] == 1 && c[cmd::kEditMesh] == 0)
            ++*Angle(app.view, c[cmd::kRotaryAxle]);
    } else {
        app.view.angleY = uint8_t(app.interaction.rotationOffset.y);
        app.view.angleZ = uint8_t(app.interaction.rotationOffset.x);
    }
    app.view.angleY &= 0xFF;
    app.view.angleZ &= 0xFF;
    app.view.angleX &= 0xFF;
}

}  // namespace

RenderSettings RenderSettingsFromCommands(const CommandTable& c)
{
    RenderSettings s;
    s.shadingMode = c[cmd::kDisplayingModel];
    s.backfaceCulling = c[cmd::kBackfaceCulling] == 0;  // "on" is the first value
    s.motionBlur = c[cmd::kMotionBlur] == 0;
    s.smallTextureMode = c[cmd::kSmallTextureMode] == 1;
    s.displayShadow = c[cmd::kDisplayShadow] == 1;
    s.showRpShadows = c[cmd::kShowRpShadows] == 1;
    s.mandelbrotContent = c[cmd::kTextureContent] == 2;
    s.submitDeformation = c[cmd::kSubmitDeformation] == 1;
    s.tools.partToEdit = PartToEdit(c[cmd::kChoosePartToEdit]);
    s.tools.editElement = EditElement(c[cmd::kEditMesh]);
    s.tools.splinesObjects = c[cmd::kSplinesObjects] != 0;
    s.tools.deformationChosen = c[cmd::kChooseDeformation] != 0;
    s.tools.bezierSelected = c[cmd::kSelectBezierObject] != 0;
    s.tools.bezierTriangle = c[cmd::kSelectBezierObject] == 5;
    return s;
}

void RunFrame(App& app)
{
    FillPixels(app.buffers.view.pick.data(), app.buffers.view.pick.size(), 0xFFFFFFFFu);
    const bool fullViewTool =
        app.commands[cmd::kSplinesObjects] == 1 || app.commands[cmd::kDrawWave] == 1;
    if (fullViewTool) {
        // FIXME: the spline editor and the wave display draw here with their tools.
        Bitmap32 view = ViewBitmap(app.buffers, app.layout);
        FillPixels(view.pixels, size_t(view.width) * size_t(view.height), 0);
    } else {
        RenderView(app);
    }
    if (app.commands[cmd::kDrawWave] != 1)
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
    return c[cmd::kSelectBezierObject] == 0 && c[cmd::kEditMesh] == 0 &&
           c[cmd::kSplinesObjects] == 0 && c[cmd::kSetSpeed] == 0;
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
