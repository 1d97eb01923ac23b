#include "shell/startup.h"

#include <algorithm>

#include "base/os.h"
#include "shell/command_actions.h"
#include "shell/object_loading.h"
#include "texture/fur.h"

std::unique_ptr<App> Startup(Platform& platform, AppOptions options)
{
    auto app = std::make_unique<App>(platform, std::move(options));
    app->actions = MakeActionTable(*app);
    Layout& layout = app->layout;

    // A screen smaller than the smallest window still gets a usable layout.
    const Platform::Size screen = platform.ScreenSize();
    const int32_t w = std::max(screen.width, kMinimumFrameWidth);
    const int32_t h = std::max(screen.height, kMinimumFrameHeight);
    ComputeLayout(layout, w, h);  // first with the natural panel width
    if (LayoutPanel(layout, app->menu))
        ComputeLayout(layout, w, h);  // the wider panel takes its room from the view
    AllocateFrameBuffers(app->buffers, layout);
    AllocateMenuPanel(app->buffers, layout);

    platform.OpenWindow("Veskaro", layout.frameWidth, layout.frameHeight);

    InitViewState(app->view, layout.viewWidth, layout.viewHeight);  // zoom: half the height
    std::copy(layout.editSliderRest.begin(), layout.editSliderRest.end(), app->view.editSliderRest);
    std::copy(layout.editSliderRest.begin(), layout.editSliderRest.end(), app->view.editSliders);
    ResetSketchAndEdit(*app);
    const BuiltinSurface cube = GetBuiltinSurface(BuiltinObject::kCube);
    std::copy(cube.points.begin(), cube.points.end(), app->lattice.points.begin());
    app->lattice.rest = app->lattice.points;
    ResetControlPoints(app->curve.controlPoints.data(),
                       2u << app->commands[cmd::kSplineSegmentsCount]);

    RedrawControlArea(*app);  // also makes the profile the part edit reads
    RedrawMenu(*app);         // shown beside the open dialog already
    Trace(*app, "view: %dx%d", layout.viewWidth, layout.viewHeight);
    LoadFirstObject(*app);
    // Lights and their maps, then the bump map and the stripes (which also place the spot
    // lights), then the fur map.
    InitLights(app->lights);
    InitTextureMaps(app->maps, app->random);
    GenerateFurMap(app->buffers.view.furMap, app->random);

    RedrawMenu(*app);
    return app;
}
