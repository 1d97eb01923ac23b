// The shadow commands in the running program: what they change, and frames with both
// shadows on for the start-up object, a one-face object and an empty one.
#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/rebuild.h"
#include "platform/headless_platform.h"
#include "render/view_buffers.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "ui/command_states.h"

namespace {

// GoogleTest builds a new fixture for each test, so command states and meshes do not carry over.
// The platform is declared before the app that is started on it, and so is destroyed after it.
class ShadowCommands : public testing::Test {
protected:
    void SetUp() override { app = Startup(platform, {}); }
    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

TEST_F(ShadowCommands, RandomizeShadowTurnsThePlaneAndMovesTheShadowLight)
{
    // A copy, because the command changes the plane in place; a reference would compare it with
    // itself.
    const ShadowPlane before = app->shadowPlane;
    const float z = app->lights.spotPositions[0][2];
    ChooseAndDispatch(*app, cmd::kRandomizeShadow);
    const ShadowPlane& after = app->shadowPlane;
    EXPECT_TRUE(after.a != before.a || after.b != before.b);
    // a, b and c stay a unit normal after the turn.
    EXPECT_NEAR(after.a * after.a + after.b * after.b + after.c * after.c, 1.0f, 1e-5f);
    EXPECT_EQ(app->lights.spotPositions[0][2], z);
}

TEST_F(ShadowCommands, ShowRpShadowsHoldsTheShadowMapsOnlyWhileOn)
{
    ChooseAndDispatch(*app, cmd::kShowRpShadows);
    ASSERT_EQ(CommandState<cmd::kShowRpShadows>(app->commands), OffOn::kOn);
    ASSERT_TRUE(app->lightDepthImages.allocated);
    const LightDepthImage& image = app->lightDepthImages.light[0];
    // The array must have room for 20 entries beyond the object's own vertices.
    EXPECT_GE(image.rotated.size(), size_t(app->mesh.vertexCount) + 20);
    RunFrame(*app);
    // The object is drawn into each light's image.
    const size_t pixels = size_t(image.width) * size_t(image.height);
    EXPECT_EQ(pixels, size_t(app->layout.viewWidth) * app->layout.viewHeight);
    // Only the first width * height depths belong to the image. A value below kFarDepth marks a
    // pixel that something was drawn into.
    for (const LightDepthImage& light : app->lightDepthImages.light)
        EXPECT_GT(std::count_if(light.depth.begin(), light.depth.begin() + pixels,
                                [](float z) { return z < kFarDepth; }),
                  1000);
    // Choosing the command again switches it off, which must free the arrays as well as clear the
    // flag.
    ChooseAndDispatch(*app, cmd::kShowRpShadows);
    EXPECT_FALSE(app->lightDepthImages.allocated);
    EXPECT_TRUE(app->lightDepthImages.light[0].depth.empty());
}

TEST_F(ShadowCommands, FramesWithBothShadowsSurviveSmallAndEmptyObjects)
{
    ChooseAndDispatch(*app, cmd::kShowRpShadows);
    ChooseAndDispatch(*app, cmd::kDisplayShadow);
    ASSERT_EQ(CommandState<cmd::kDisplayShadow>(app->commands), OffOn::kOn);
    RunFrame(*app);
    // The ground replaces the black background, and the shadow darkens some of it.
    const size_t pixels = size_t(app->layout.viewWidth) * app->layout.viewHeight;
    const uint32_t* mask = app->buffers.view.shadowMask.data();
    // The mask has one bit per pixel, 32 to a word, so this counts words with at least one
    // shadowed pixel.
    EXPECT_GT(std::count_if(mask, mask + pixels / 32, [](uint32_t w) { return w != 0; }), 10);

    NullProgress progress;
    const Vertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}};
    const Face f[1] = {{0, 1, 2}};
    // The mesh is swapped while both shadows stay on, so the next frame meets light images
    // allocated for the start-up object. The frames from here on have no pixel checks: they pass
    // by finishing.
    ReplaceMesh(app->mesh, v, f, progress);
    RunFrame(*app);
    ReplaceMesh(app->mesh, {}, {}, progress);
    RunFrame(*app);
    // Turning the plane must also work with no vertices to shadow.
    ChooseAndDispatch(*app, cmd::kRandomizeShadow);
    ChooseAndDispatch(*app, cmd::kShowRpShadows);  // off
    ChooseAndDispatch(*app, cmd::kShowRpShadows);  // on again with no vertices
    RunFrame(*app);
    // An object with no vertices still counts as allocated.
    EXPECT_TRUE(app->lightDepthImages.allocated);
}

}  // namespace
