// The road every change of the object takes: the menu and the analyses follow the change,
// a command that changed nothing keeps them, and the commands that read the view arrays
// get them for the view as it is now.
#include "shell/mesh_change.h"

#include <gtest/gtest.h>

#include "event_fixtures.h"

#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

class MeshChangeTest : public testing::Test {
protected:
    std::unique_ptr<App> Open(const char* file)
    {
        std::unique_ptr<App> a = Startup(platform, {});
        platform.openAnswers.push_back(DataPath(file));
        HandleKeyDown(*a, 'N');
        SetCommandState<cmd::kRunStop>(a->commands, RunStop::kStop);
        return a;
    }
    // Whether the menu on screen is the menu the command states draw.
    static bool MenuIsCurrent(App& app)
    {
        const std::vector<uint32_t> shown(app.buffers.menuPanel.data(),
                                          app.buffers.menuPanel.data() +
                                              app.buffers.menuPanel.size());
        RedrawMenu(app);
        return std::equal(shown.begin(), shown.end(), app.buffers.menuPanel.data());
    }

    HeadlessPlatform platform;
};

// A repair that drops the analyses switches their marks off and shows it in the menu.
TEST_F(MeshChangeTest, TheMenuShowsTheMarksSwitchedOffByAChange)
{
    std::unique_ptr<App> app = Open("meshes/3ds/test1.3ds");
    ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);
    ASSERT_TRUE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
    // A face left degenerate by an earlier edit: "remove dummy triangles" has work to do.
    app->mesh.faces[5].b = app->mesh.faces[5].a;
    const uint32_t faces = app->mesh.faceCount;
    ChooseAndDispatch(*app, cmd::kRemoveDummyTriangles);
    EXPECT_EQ(app->mesh.faceCount, faces - 1);
    EXPECT_FALSE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
    EXPECT_TRUE(MenuIsCurrent(*app));
    EXPECT_EQ(app->notice, "Remove dummy triangles: 1 removed");
}

// A command that finds nothing to do keeps the analyses: they still describe the object.
TEST_F(MeshChangeTest, ACommandThatChangedNothingKeepsTheAnalyses)
{
    std::unique_ptr<App> app = Open("meshes/ply/cube_binary.ply");
    ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);
    ASSERT_TRUE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
    for (const int command :
         {cmd::kRemoveDummyTriangles, cmd::kRemoveUnusedVertices, cmd::kRemoveCracks}) {
        SCOPED_TRACE(command);
        ChooseAndDispatch(*app, command);
        EXPECT_TRUE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
        EXPECT_FALSE(app->mesh.collidedEdgeBits.empty());
        EXPECT_TRUE(MenuIsCurrent(*app));
    }
}

// "merge vertices" welds by the positions of the object as seen now. With "draw wave" on no
// frame draws the object, so the last frame's positions belong to an earlier view; the weld
// must equal the one made right after a frame of the current view.
TEST_F(MeshChangeTest, TheWeldSeesTheCurrentViewWithoutAFrame)
{
    // The tolerance is 4 pixels; normals may differ widely (the largest first factor).
    std::unique_ptr<App> drawn = Open("meshes/3ds/test1.3ds");
    drawn->commands.state[cmd::kDisplacementFactor] = 11;
    drawn->view.zoom = 1500.0f;  // near: few vertices fall within 4 pixels of another
    RunFrame(*drawn);
    ChooseAndDispatch(*drawn, cmd::kMergeVertices);

    std::unique_ptr<App> waved = Open("meshes/3ds/test1.3ds");
    waved->commands.state[cmd::kDisplacementFactor] = 11;
    waved->view.zoom = 100.0f;  // far: most vertices would weld
    RunFrame(*waved);
    SetCommandState<cmd::kDrawWave>(waved->commands, OffOn::kOn);
    waved->view.zoom = 1500.0f;
    RunFrame(*waved);  // draws no object
    ChooseAndDispatch(*waved, cmd::kMergeVertices);

    EXPECT_EQ(drawn->mesh.vertexCount, 276u);
    EXPECT_EQ(waved->mesh.vertexCount, drawn->mesh.vertexCount);
    EXPECT_EQ(waved->mesh.faceCount, drawn->mesh.faceCount);
}

}  // namespace
