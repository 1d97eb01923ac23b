// The tessellation area in the running program: shown by the frame while "set tesselate
// area" is on, its corners dragged by their handles.
#include <gtest/gtest.h>

#include "event_fixtures.h"

#include "platform/headless_platform.h"
#include "render/tessellation_area.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

TEST(TessellationAreaDrag, APressOnAHandleDragsItsCornerOnly)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    SetCommandState<cmd::kSetTesselateArea>(app->commands, OnOff::kOn);
    float* area = app->layout.tessellationArea;
    const float start[4] = {area[0], area[1], area[2], area[3]};
    ASSERT_EQ(start[0], 7.0f);  // the start-up area: 7 pixels inside the view
    RunFrame(*app);
    const Point corner{int32_t(start[2]), int32_t(start[3])};
    EXPECT_EQ(app->buffers.view.color[size_t(corner.y) * app->layout.viewWidth + corner.x],
              kTessellationHandle);

    // The far corner's handle, pressed one pixel off its centre, dragged up and left.
    const auto client = [&](int32_t x, int32_t y) { return std::pair{x, y + kViewTop}; };
    auto [px, py] = client(corner.x - 1, corner.y + 1);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, px, py));
    auto [mx, my] = client(200, 150);
    HandleEvent(*app, Mouse(EventKind::kMouseMove, mx, my));
    HandleEvent(*app, Mouse(EventKind::kLeftUp, mx, my));
    EXPECT_EQ(area[2], 200.0f);
    EXPECT_EQ(area[3], 150.0f);
    EXPECT_EQ(area[0], start[0]);
    EXPECT_EQ(area[1], start[1]);
    // Released: further moves leave it.
    HandleEvent(*app, Mouse(EventKind::kMouseMove, mx + 30, my + 30));
    EXPECT_EQ(area[2], 200.0f);

    // The near corner is grabbed at its new handle after the next frame, and dragged past
    // the other: the corners cross, and the frame still draws the whole outline.
    RunFrame(*app);
    auto [nx, ny] = client(int32_t(start[0]) + 2, int32_t(start[1]) - 3);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, nx, ny));
    auto [dx, dy] = client(300, 250);
    HandleEvent(*app, Mouse(EventKind::kMouseMove, dx, dy));
    HandleEvent(*app, Mouse(EventKind::kLeftUp, dx, dy));
    EXPECT_EQ(area[0], 300.0f);
    EXPECT_EQ(area[1], 250.0f);
    RunFrame(*app);
    const uint32_t* color = app->buffers.view.color.data();
    const int32_t W = app->layout.viewWidth;
    for (int32_t x = 205; x <= 295; x += 10) {
        EXPECT_EQ(color[150 * W + x], kTessellationOutline) << x;
        EXPECT_EQ(color[250 * W + x], kTessellationOutline) << x;
    }

    // With the option off a press on a former handle moves nothing.
    SetCommandState<cmd::kSetTesselateArea>(app->commands, OnOff::kOff);
    auto [ox, oy] = client(300, 250);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, ox, oy));
    HandleEvent(*app, Mouse(EventKind::kMouseMove, ox + 20, oy + 20));
    HandleEvent(*app, Mouse(EventKind::kLeftUp, ox + 20, oy + 20));
    EXPECT_EQ(area[0], 300.0f);
}

}  // namespace
