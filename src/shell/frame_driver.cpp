#include "shell/frame_driver.h"

#include <cstdio>

#include "base/os.h"
#include "shell/app.h"
#include "shell/window_procedure.h"

namespace {

// The view's pixels for this frame.
// FIXME: the renderer's RenderScene draws here when it lands; until then the view shows
// the cleared colour buffer.
void RenderView(App& app)
{
    Bitmap32 view = ViewBitmap(app.buffers, app.layout);
    FillPixels(view.pixels, size_t(view.width) * size_t(view.height), 0);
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
            ++app.viewRotation[c[cmd::kRotaryAxle]];
    } else {
        app.viewRotation[0] = uint8_t(app.interaction.rotationOffset.y);
        app.viewRotation[1] = uint8_t(app.interaction.rotationOffset.x);
    }
}

}  // namespace

void RunFrame(App& app)
{
    FillPixels(app.buffers.pick.data(), app.buffers.pick.size(), 0xFFFFFFFFu);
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
    DrawStatusText(app, ShadingModeName(app.commands[cmd::kDisplayingModel]));
    PaintWindow(app);
    if (app.frameCount++ == 0 && app.options.timing)
        std::printf("first frame painted after %.1f ms\n",
                    double(os::MonotonicMicros() - app.options.startMicros) / 1000.0);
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
