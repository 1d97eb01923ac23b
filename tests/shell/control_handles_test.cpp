// The control area in the running program: drawn at start-up, its handles grabbed by a
// press on their pixels and dragged, and a part edit shaped by them written into the object
// and taken back with undo.
#include <gtest/gtest.h>

#include "event_fixtures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "tools/control_area.h"
#include "ui/command_states.h"

namespace {

// The corners at which the handles stand at rest in the natural panel (handle 2 at its
// fixed column, moved in from the edge).
struct Place {
    int32_t x, y;
};
constexpr Place kRestCorners[10] = {{},         {200, 200}, {8, 200},   {390, 200}, {390, 20},
                                    {212, 200}, {20, 200},  {188, 200}, {224, 200}, {376, 200}};

class ControlHandlesTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = Startup(platform, {});
        ASSERT_EQ(app->layout.panelWidth, 400);
        SetCommandState<cmd::kRunStop>(app->commands, RunStop::kStop);  // a still view
        SetCommandState<cmd::kChoosePartToEdit>(app->commands, PartToEdit::kWholeObject);
    }
    // The panel pixel at control-area position (x, y).
    uint32_t AreaPixel(int32_t x, int32_t y) const
    {
        const Layout& l = app->layout;
        return app->buffers.menuPanel[size_t(l.controlTop + y) * l.panelWidth + size_t(x)];
    }
    // The client position of control-area position (x, y).
    Point Client(int32_t x, int32_t y) const
    {
        return {app->layout.viewWidth + x, app->layout.controlTop + y};
    }
    void Drag(Place from, Place to)
    {
        const Point a = Client(from.x, from.y), b = Client(to.x, to.y);
        HandleEvent(*app, Mouse(EventKind::kLeftDown, a.x, a.y));
        HandleEvent(*app, Mouse(EventKind::kMouseMove, b.x, b.y));
        HandleEvent(*app, Mouse(EventKind::kLeftUp, b.x, b.y));
    }
    std::vector<int16_t> Sliders() const
    {
        return {std::begin(app->view.editSliders), std::end(app->view.editSliders)};
    }
    // A column where the rest profile, dotted along row 200, has a pixel between the
    // handles; -1 none.
    int32_t ProfileColumnOnRow200() const
    {
        for (int32_t x = 60; x < 180; ++x)
            if (AreaPixel(x, 200) == kProfilePixel)
                return x;
        return -1;
    }
    bool HandleDrawnAt(int32_t handle, Place corner) const
    {
        // The bottom row: the profile may cross a block's top row, never its bottom one.
        return AreaPixel(corner.x + 3, corner.y + kHandleSize - 1) == HandlePixel(handle);
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

TEST_F(ControlHandlesTest, StartUpDrawsTheNineHandlesAndTheProfile)
{
    for (int32_t handle = 1; handle <= 9; ++handle) {
        SCOPED_TRACE(handle);
        EXPECT_TRUE(HandleDrawnAt(handle, kRestCorners[handle]));
    }
    EXPECT_GE(ProfileColumnOnRow200(), 0);
    EXPECT_EQ(AreaPixel(100, 100), kControlBackground);
    EXPECT_NEAR(app->view.editProfile[0][0], -1.0f, 1e-5f) << "the profile is made as well";
}

TEST_F(ControlHandlesTest, APressOnAHandleDragsItAndOnlyItsSlots)
{
    // Handle 2 moves up and down only: the pointer's x is not written, and the block is
    // drawn at its column at the new height.
    std::vector<int16_t> expected = Sliders();
    const Place h2 = kRestCorners[2];
    Drag({h2.x + 3, h2.y + 3}, {150, 300});
    expected[slider::kOffsetZ] = 300;
    EXPECT_EQ(Sliders(), expected);
    EXPECT_TRUE(HandleDrawnAt(2, {8, 300}));
    EXPECT_EQ(AreaPixel(h2.x + 3, h2.y + 3), kControlBackground) << "the old block is gone";
    EXPECT_EQ(app->interaction.draggedHandle, 0) << "the release lets it go";

    // Handle 4 takes both words; a drag past the area's bottom keeps the pointer's value and
    // draws the block clamped inside.
    const Place h4 = kRestCorners[4];
    Drag({h4.x + 6, h4.y + 6}, {100, 450});
    expected[slider::kTurnY] = 100;
    expected[slider::kTurnX] = 450;
    EXPECT_EQ(Sliders(), expected);
    EXPECT_TRUE(HandleDrawnAt(4, {100, 392}));

    // After the release further moves drag nothing.
    const Point p = Client(50, 50);
    HandleEvent(*app, Mouse(EventKind::kMouseMove, p.x, p.y));
    EXPECT_EQ(Sliders(), expected);
}

TEST_F(ControlHandlesTest, APressOffTheHandlesGrabsNothing)
{
    const std::vector<int16_t> rest = Sliders();
    struct Case {
        const char* name;
        Place press;
        PartToEdit part;
    };
    const Case cases[] = {
        {"background", {100, 100}, PartToEdit::kWholeObject},
        {"profile curve", {ProfileColumnOnRow200(), 200}, PartToEdit::kWholeObject},
        {"handle with no part to edit", {203, 203}, PartToEdit::kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCommandState<cmd::kChoosePartToEdit>(app->commands, c.part);
        const Point a = Client(c.press.x, c.press.y);
        HandleEvent(*app, Mouse(EventKind::kLeftDown, a.x, a.y));
        EXPECT_EQ(app->interaction.draggedHandle, 0);
        HandleEvent(*app, Mouse(EventKind::kMouseMove, a.x + 40, a.y + 40));
        HandleEvent(*app, Mouse(EventKind::kLeftUp, a.x + 40, a.y + 40));
        EXPECT_EQ(Sliders(), rest);
    }
}

TEST_F(ControlHandlesTest, ASubmittedProfileBendIsWrittenAndUndone)
{
    const Mesh& mesh = app->mesh;
    const std::vector<Vertex> before(mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount);
    const auto same = [&] {
        return mesh.vertexCount == before.size() &&
               std::memcmp(mesh.vertices.data(), before.data(), before.size() * sizeof(Vertex)) ==
                   0;
    };

    // Handle 7 up: the profile bends the whole object in the view.
    const Place h7 = kRestCorners[7];
    Drag({h7.x + 3, h7.y + 3}, {h7.x + 3, 100});
    EXPECT_LT(app->view.editProfile[40][1], app->view.editProfile[0][1] - 0.1f);
    RunFrame(*app);
    ChooseAndDispatch(*app, cmd::kSubmitDeformation);
    RunFrame(*app);
    EXPECT_FALSE(same()) << "the bend was written into the object";
    // The handles went back to rest, and the area and the profile with them.
    EXPECT_TRUE(std::equal(std::begin(app->view.editSliders), std::end(app->view.editSliders),
                           app->layout.editSliderRest.begin()));
    EXPECT_TRUE(HandleDrawnAt(7, h7));
    EXPECT_NEAR(app->view.editProfile[40][1], 0.0f, 1e-5f);

    HandleKeyDown(*app, 'Z', mods::kCtrl);
    EXPECT_TRUE(same());
}

}  // namespace
