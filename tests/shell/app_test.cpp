// The application driven headless: events in, state and status line out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/load_object.h"

#include "mesh/rebuild.h"
#include "mesh/statistics.h"
#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

class AppTest : public testing::Test {
protected:
    void SetUp() override { app = Startup(platform, {}); }

    WindowEvent Mouse(EventKind kind, int32_t x, int32_t y)
    {
        WindowEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        return e;
    }
    // Client position inside the menu item showing `command`.
    std::pair<int32_t, int32_t> ItemPoint(int command)
    {
        for (const MenuItem& item : app->menu.items)
            if (item.command == command)
                return {app->layout.viewWidth + item.x0 + 5, item.y0 + 5};
        ADD_FAILURE() << "no item for " << command;
        return {0, 0};
    }
    void Click(int32_t x, int32_t y)
    {
        HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
        HandleEvent(*app, Mouse(EventKind::kLeftUp, x, y));
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

TEST_F(AppTest, StartsWithTheNaturalLayoutAndAMenu)
{
    EXPECT_EQ(app->layout.viewWidth, 1520);
    EXPECT_EQ(app->layout.viewHeight, 1008);
    EXPECT_FLOAT_EQ(app->view.zoom, 504.0f);
    EXPECT_TRUE(std::equal(kEditSliderRestNatural.begin(), kEditSliderRestNatural.end(),
                           app->view.editSliders));
    EXPECT_EQ(app->buffers.menuPanel[2 * 400 + 2], kFrameColour);  // first item's corner
    EXPECT_EQ(app->lattice.points[0].x, -1.0f);
    EXPECT_EQ(app->lattice.rest[55].z, app->lattice.points[55].z);
}

TEST_F(AppTest, SpaceStepsTheShadingModeShownAfterEachFrame)
{
    RunFrame(*app);
    EXPECT_EQ(app->statusText, "Spot light");
    HandleKeyDown(*app, key::kSpace);
    EXPECT_EQ(app->commands[cmd::kDisplayingModel], 1);
    RunFrame(*app);
    EXPECT_EQ(app->statusText, "Flat Shading");
    // A progress text is painted at once and replaced by the mode after the next frame.
    const int paints = platform.presentCount;
    SetStatusText(*app, "Remove cracks..");
    EXPECT_EQ(platform.presentCount, paints + 1);
    RunFrame(*app);
    EXPECT_EQ(app->statusText, "Flat Shading");
}

TEST_F(AppTest, ZoomKeysScaleTheZoom)
{
    HandleKeyDown(*app, key::kF3);
    HandleKeyDown(*app, key::kF3);
    EXPECT_NEAR(app->view.zoom, 504.0f * 1.44f, 0.01f);
    HandleKeyDown(*app, key::kNumpadMinus);
    EXPECT_NEAR(app->view.zoom, 504.0f * 1.44f * 0.8f, 0.01f);
}

TEST_F(AppTest, WhileACommandIsPendingOnlyTheFixedKeysWork)
{
    app->commands.pending = cmd::kRemoveCracks;
    HandleKeyDown(*app, key::kSpace);
    EXPECT_EQ(app->commands[cmd::kDisplayingModel], 0);
    EXPECT_EQ(app->commands.pending.load(), cmd::kRemoveCracks);
    HandleKeyDown(*app, key::kEscape);
    EXPECT_TRUE(app->quit);
    EXPECT_EQ(app->exitCode, 0);
}

TEST_F(AppTest, AMenuItemIsChosenOnlyByPressAndReleaseOnTheSameItem)
{
    const auto [cx, cy] = ItemPoint(cmd::kBackfaceCulling);
    const auto [ox, oy] = ItemPoint(cmd::kSetCurrentObject);

    Click(cx, cy);
    EXPECT_EQ(app->commands[cmd::kBackfaceCulling], 0) << "one click steps off -> on";

    // Pressed on one item, released on another: nothing is chosen...
    HandleEvent(*app, Mouse(EventKind::kLeftDown, cx, cy));
    HandleEvent(*app, Mouse(EventKind::kLeftUp, ox, oy));
    EXPECT_EQ(app->commands[cmd::kBackfaceCulling], 0);
    EXPECT_EQ(app->commands[cmd::kSetCurrentObject], 0);
    // ...and a later release on the first item without a new press chooses nothing either.
    HandleEvent(*app, Mouse(EventKind::kLeftUp, cx, cy));
    EXPECT_EQ(app->commands[cmd::kBackfaceCulling], 0);
    EXPECT_EQ(PressedMenuItem(app->menu), -1);

    // While a command is pending the menu does not take a choice.
    app->commands.pending = cmd::kRemoveCracks;
    Click(cx, cy);
    EXPECT_EQ(app->commands[cmd::kBackfaceCulling], 0);
}

TEST_F(AppTest, AClickBesideTheDrawnItemsChoosesNothing)
{
    // Run in an empty folder: a stray "process save" would write objectA.3ds there.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "stray_clicks";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    const Layout& l = app->layout;
    int lastShown = -1;
    for (int i = 0; i < kCommandCount; ++i)
        if (IsMenuItemShown(app->menu.items[size_t(i)], l.panelWidth, l.itemAreaHeight))
            lastShown = i;
    ASSERT_GE(lastShown, 0);
    ASSERT_LT(lastShown, kCommandCount - 1) << "the test needs items below the item area";
    const MenuItem& first = app->menu.items[0];
    const MenuItem& hidden = app->menu.items[size_t(lastShown) + 1];
    const struct {
        const char* name;
        int32_t panelX, y;
    } cases[] = {
        {"statistics", 100, l.statisticsTop + 20},
        {"statistics under the frames' column", first.x0 + 5, l.statisticsTop + 70},
        {"control area", 300, l.controlTop + 100},
        {"control area, bottom row", 5, l.controlTop + kControlRows - 1},
        {"gap between two items", 100, first.y1},
        {"right of the frames", first.x1 + 20, first.y0 + 5},
        {"below the last drawn item", 100, app->menu.items[size_t(lastShown)].y1 + 1},
        {"an item that is not drawn", hidden.x0 + 5, hidden.y0 + 5},
    };
    const CommandTable::State states = app->commands.state;
    const uint32_t faces = app->mesh.faceCount;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(l.viewWidth + c.panelX, c.y);
        EXPECT_EQ(app->commands.state, states);
        EXPECT_EQ(app->mesh.faceCount, faces);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a stray click wrote a file";
    std::filesystem::current_path(before);
}

TEST_F(AppTest, ReleasingOverTheViewClearsThePressedFrame)
{
    const auto [x, y] = ItemPoint(cmd::kBackfaceCulling);
    const MenuItem* item = nullptr;
    for (const MenuItem& i : app->menu.items)
        if (i.command == cmd::kBackfaceCulling)
            item = &i;
    ASSERT_NE(item, nullptr);
    // The inner frame of a pressed item runs 2 pixels inside the outer one, 3 at the top.
    const size_t inner = size_t(item->y0 + 3) * app->layout.panelWidth + size_t(item->x0 + 10);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
    EXPECT_EQ(app->buffers.menuPanel[inner], kFrameColour);
    HandleEvent(*app, Mouse(EventKind::kLeftUp, 200, 200));
    EXPECT_NE(app->buffers.menuPanel[inner], kFrameColour);
    EXPECT_EQ(PressedMenuItem(app->menu), -1);
    EXPECT_EQ(app->commands[cmd::kBackfaceCulling], 1) << "nothing chosen";
}

TEST_F(AppTest, TheWheelScrollsTheMenuWithinItsLimits)
{
    const int32_t top = app->menu.items[0].y0;
    WindowEvent wheel = Mouse(EventKind::kWheel, app->layout.viewWidth + 50, 100);
    wheel.wheel = 120;
    HandleEvent(*app, wheel);
    EXPECT_EQ(app->menu.items[0].y0, top) << "already at the top";
    wheel.wheel = -120;
    HandleEvent(*app, wheel);
    EXPECT_EQ(app->menu.items[0].y0, top - 60);
    // Over the view the wheel leaves the menu alone.
    wheel.x = 10;
    HandleEvent(*app, wheel);
    EXPECT_EQ(app->menu.items[0].y0, top - 60);
}

TEST_F(AppTest, ChoosingEditMeshLeavesTheBezierModeAndDropsTheAnalyses)
{
    app->commands.state[cmd::kSelectBezierObject] = 1;  // "pot"
    app->commands.state[cmd::kMarkInsideVertices] = 1;
    app->commands.state[cmd::kChunkOperations] = 3;
    app->mesh.insideVertexBits.Reset(4);
    HandleKeyDown(*app, 'V');
    EXPECT_EQ(app->commands[cmd::kEditMesh], 1);
    EXPECT_EQ(app->commands[cmd::kSelectBezierObject], 0);
    EXPECT_EQ(app->commands[cmd::kChunkOperations], 3) << "kept by edit mesh";
    EXPECT_EQ(app->commands[cmd::kMarkInsideVertices], 0);
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());

    // "show chunks" keeps the analyses.
    app->mesh.insideVertexBits.Reset(4);
    ChooseAndDispatch(*app, cmd::kShowChunks);
    EXPECT_FALSE(app->mesh.insideVertexBits.empty());
    EXPECT_EQ(app->commands[cmd::kEditMesh], 1);
}

TEST_F(AppTest, ChooseDeformationResetsTheLatticeAndHandles)
{
    app->lattice.points[3].x = 5;
    app->view.editSliders[4] = 77;
    app->commands.state[cmd::kEditMesh] = 2;
    // "zero edit values" with the deformation off: reset, but no mode is left.
    ChooseAndDispatch(*app, cmd::kZeroEditValues);
    EXPECT_EQ(app->lattice.points[3].x, app->lattice.rest[3].x);
    EXPECT_TRUE(std::equal(std::begin(app->view.editSliders), std::end(app->view.editSliders),
                           app->layout.editSliderRest.begin()));
    EXPECT_EQ(app->commands[cmd::kEditMesh], 2);
    ChooseAndDispatch(*app, cmd::kChooseDeformation);  // "patch"
    EXPECT_EQ(app->commands[cmd::kEditMesh], 0);
}

TEST_F(AppTest, DraggingHandleTwoChangesOnlyItsSlot)
{
    app->commands.state[cmd::kChoosePartToEdit] = 1;
    const int32_t x = app->layout.viewWidth + 100;
    const int32_t y = app->layout.controlTop + 50;
    // The control area names each handle's pixels by the fourth byte.
    app->buffers.menuPanel[size_t(y) * app->layout.panelWidth + 100] = 0x02000000;
    std::array<int16_t, 17> before;
    std::copy(std::begin(app->view.editSliders), std::end(app->view.editSliders), before.begin());
    HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
    EXPECT_EQ(app->interaction.draggedHandle, 2);
    HandleEvent(*app, Mouse(EventKind::kMouseMove, x + 150, y + 30));
    for (size_t slot = 0; slot < 17; ++slot)
        EXPECT_EQ(app->view.editSliders[slot], slot == 2 ? 80 : before[slot]) << slot;
    HandleEvent(*app, Mouse(EventKind::kLeftUp, x + 150, y + 30));
    EXPECT_EQ(app->interaction.draggedHandle, 0);
}

TEST_F(AppTest, AClickOnTheObjectPicksItsChunkForTheStatistics)
{
    RunFrame(*app);
    const int32_t vx = 300, vy = 200;
    app->buffers.view.pick[size_t(vy) * app->layout.viewWidth + vx] = 5;
    HandleEvent(*app, Mouse(EventKind::kLeftDown, vx, vy + kViewTop));
    EXPECT_EQ(app->mesh.currentChunk, 5);
    EXPECT_EQ(app->view.selectedElement, -1) << "a chunk is no element to drag";
    StatisticsLine lines[kMaxStatisticsLines];
    const size_t n = ListStatistics(lines, app->mesh);
    ASSERT_GE(n, 2u);
    EXPECT_STREQ(lines[n - 2].text, "Current edition particle:");
    EXPECT_STREQ(lines[n - 1].text, "5");
}

TEST_F(AppTest, ResizingBelowTheMinimumKeepsTheSmallestLayout)
{
    WindowEvent resize;
    resize.kind = EventKind::kResize;
    resize.x = 500;
    resize.y = 300;
    HandleEvent(*app, resize);
    EXPECT_EQ(app->layout.viewWidth, 240);
    EXPECT_EQ(app->layout.viewHeight, 368);
    EXPECT_GE(app->buffers.view.color.size(), size_t(240 * 368));
    EXPECT_EQ(app->layout.panelWidth, 400) << "the panel keeps its start-up layout";
    EXPECT_EQ(app->view.centreX, 120);
    EXPECT_EQ(app->view.centreY, 184);
    EXPECT_FLOAT_EQ(app->view.zoom, 504.0f) << "the zoom stays";
    RunFrame(*app);  // draws into the new buffers
}

TEST_F(AppTest, RotationFollowsTheAxisAndStops)
{
    RunFrame(*app);
    EXPECT_EQ(app->view.angleY, 1u);
    HandleKeyDown(*app, key::kF12);  // axis "z": the second angle
    RunFrame(*app);
    EXPECT_EQ(app->view.angleZ, 1u);
    HandleKeyDown(*app, key::kF11);  // "stop"
    RunFrame(*app);
    EXPECT_EQ(app->view.angleZ, 1u);
}

TEST_F(AppTest, FullSpeedStopsTheIdleSleep)
{
    EXPECT_TRUE(MayIdle(*app));
    HandleKeyDown(*app, 'S');
    EXPECT_FALSE(MayIdle(*app));
}

TEST_F(AppTest, OpeningAFileThatCannotBeReadSaysSo)
{
    platform.openAnswers.push_back(std::string("/nonexistent/object.ply"));
    HandleKeyDown(*app, 'N');
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], "File read error. ");
    EXPECT_EQ(app->mesh.currentChunk, -1);
}

std::string DataFile(const char* name) { return std::string(VESKARO_DATA_DIR) + "/" + name; }

TEST_F(AppTest, StartsWithTheHeartWhenTheDialogIsCancelled)
{
    // The heart after its rebuild: the sweep less its unused last ring, plus the emblem.
    EXPECT_EQ(app->mesh.vertexCount, 21504u - 8u + 52u);
    EXPECT_EQ(app->mesh.faceCount, 43070u);
    EXPECT_EQ(app->mesh.currentChunk, -1);
}

TEST_F(AppTest, OpensReplacesAndJoinsFiles)
{
    const std::string cube = DataFile("meshes/ply/cube_binary.ply");
    platform.openAnswers.push_back(cube);
    HandleKeyDown(*app, 'N');
    EXPECT_EQ(app->mesh.vertexCount, 8u);
    EXPECT_EQ(app->mesh.faceCount, 12u);

    // "M" joins a second object; a cancelled dialog after it joins the kept file again.
    platform.openAnswers.push_back(cube);
    HandleKeyDown(*app, 'M');
    EXPECT_EQ(app->mesh.vertexCount, 16u);
    EXPECT_EQ(app->mesh.faceCount, 24u);
    EXPECT_EQ(app->mesh.joinedFaceCount, 12u);
    platform.openAnswers.push_back(std::nullopt);
    HandleKeyDown(*app, 'N');  // cancelled: the object is reset to its file
    EXPECT_EQ(app->mesh.faceCount, 12u);
    EXPECT_EQ(app->mesh.joinedFaceCount, 0u);

    // A dropped file opens as "N" does.
    WindowEvent drop;
    drop.kind = EventKind::kDropFile;
    drop.text = DataFile("meshes/3ds/test1.3ds");
    HandleEvent(*app, drop);
    EXPECT_EQ(app->mesh.faceCount, 108u);
}

TEST_F(AppTest, AClickOnAChunkMarkerPicksAndOperatesOnItsChunk)
{
    // test1.3ds holds nine separate objects: nine chunks, each marked at its faces.
    platform.openAnswers.push_back(DataFile("meshes/3ds/test1.3ds"));
    HandleKeyDown(*app, 'N');
    ASSERT_GT(app->mesh.chunkCount, 1u);
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    const size_t W = app->layout.viewWidth;
    // A marker pixel of the chunk with the fewest faces, and its chunk; not chunk 0 nor the
    // last chunk, which share a part (see mesh/chunks.h).
    const auto findMarker = [&](uint32_t& chunk) {
        RunFrame(*app);
        const Block<uint32_t>& pick = app->buffers.view.pick;
        size_t best = pick.size();
        for (size_t i = 0; i < pick.size(); ++i)
            if (pick[i] != 0xFFFFFFFFu && pick[i] != 0 && pick[i] != app->mesh.chunkCount &&
                (best == pick.size() || app->mesh.chunkTable[pick[i]].faceCount <
                                            app->mesh.chunkTable[pick[best]].faceCount))
                best = i;
        EXPECT_LT(best, pick.size()) << "no marker";
        chunk = best < pick.size() ? pick[best] : 0;
        return std::pair<int32_t, int32_t>{int32_t(best % W), int32_t(best / W) + kViewTop};
    };
    uint32_t chunk = 0;
    auto [x, y] = findMarker(chunk);
    Click(x, y);
    EXPECT_EQ(app->mesh.currentChunk, int32_t(chunk));

    // With "delete chunk" chosen, a click deletes exactly the clicked chunk's faces.
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kDelete);
    std::tie(x, y) = findMarker(chunk);
    const uint32_t faces = app->mesh.faceCount, chunks = app->mesh.chunkCount;
    const uint32_t chunkFaces = app->mesh.chunkTable[chunk].faceCount;
    ASSERT_GT(chunkFaces, 0u);
    Click(x, y);
    EXPECT_EQ(app->mesh.faceCount, faces - chunkFaces);
    EXPECT_EQ(app->mesh.chunkCount, chunks - 1);
}

TEST_F(AppTest, AFileThatCannotBeUsedGivesTheHeartAndSaysWhy)
{
    const std::string quads = DataFile("meshes/lwo/cube_lwob_quads.lwo");
    platform.openAnswers.push_back(quads);
    HandleKeyDown(*app, 'N');
    EXPECT_EQ(app->mesh.faceCount, 43070u);
    // The reason stays in the status line for a while instead of the shading mode.
    RunFrame(*app);
    EXPECT_NE(app->statusText.find("File not used"), std::string::npos) << app->statusText;
}

TEST_F(AppTest, AFailedJoinKeepsTheObjectItsMarksAndTheView)
{
    platform.openAnswers.push_back(DataFile("meshes/ply/spot.ply"));
    HandleKeyDown(*app, 'N');
    ASSERT_EQ(app->mesh.faceCount, 5856u);
    app->mesh.insideVertexBits.Reset(app->mesh.vertexCount);
    app->commands.state[cmd::kMarkInsideVertices] = 1;
    app->mesh.currentChunk = 0;
    app->view.zoom = 300;

    platform.openAnswers.push_back(DataFile("meshes/lwo/cube_lwob_quads.lwo"));
    HandleKeyDown(*app, 'M');
    EXPECT_EQ(app->mesh.faceCount, 5856u);
    EXPECT_EQ(app->mesh.vertexCount, 2930u);
    EXPECT_EQ(app->mesh.joinedFaceCount, 0u);
    EXPECT_FALSE(app->mesh.insideVertexBits.empty());
    EXPECT_EQ(app->commands[cmd::kMarkInsideVertices], 1);
    EXPECT_EQ(app->mesh.currentChunk, 0);
    EXPECT_FLOAT_EQ(app->view.zoom, 300);
    EXPECT_NE(app->statusText.find("File not joined"), std::string::npos) << app->statusText;

    // The object's own file is still the one "set current object" rebuilds from.
    HandleKeyDown(*app, key::kF2);  // "heart"
    HandleKeyDown(*app, key::kF2);  // "tetrahedron"
    HandleKeyDown(*app, key::kF2);  // "file"
    EXPECT_EQ(app->mesh.faceCount, 5856u);
}

TEST_F(AppTest, SetCurrentObjectRebuildsFromTheFileOrTheHeart)
{
    platform.openAnswers.push_back(DataFile("meshes/ply/cube_binary.ply"));
    HandleKeyDown(*app, 'N');
    ASSERT_EQ(app->mesh.faceCount, 12u);
    HandleKeyDown(*app, key::kF2);  // "heart"
    EXPECT_EQ(app->mesh.faceCount, 43070u);
    HandleKeyDown(*app, key::kF2);  // "tetrahedron": not built yet, the heart stands in
    HandleKeyDown(*app, key::kF2);  // "file" again
    EXPECT_EQ(app->mesh.faceCount, 12u);
}

TEST_F(AppTest, A3dsSaveWritesTheObjectAsSeenEvenWithoutAFrame)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "save_unseen";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    // A fresh load with "draw wave" on: the renderer has never drawn this object.
    platform.openAnswers.push_back(DataFile("meshes/ply/cube_binary.ply"));
    HandleKeyDown(*app, 'N');
    app->commands.state[cmd::kDrawWave] = 1;
    RunFrame(*app);
    ASSERT_EQ(app->commands[cmd::kSelectSaveFormat], 0) << "3ds";
    ChooseAndDispatch(*app, cmd::kProcessSave);
    std::filesystem::current_path(before);

    std::ifstream in(folder / "objectA.3ds", std::ios::binary);
    ASSERT_TRUE(in) << app->statusText;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    Mesh saved;
    MeshFormat format;
    ASSERT_TRUE(ReadObjectFile(saved, bytes, LoadMode::kReplace, format).Ok());
    ASSERT_EQ(saved.vertexCount, 8u);
    // The cube as it is seen: each corner of the unit cube sqrt(3) * zoom pixels from the
    // view centre, not at the origin.
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Vec3 v = saved.vertices[i];
        const float dx = v.x - float(app->view.centreX), dy = v.y - float(app->view.centreY);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + v.z * v.z), std::sqrt(3.0f) * app->view.zoom,
                    0.5f);
    }
    // Drawn now, a frame places the vertices exactly where the file has them.
    app->commands.state[cmd::kDrawWave] = 0;
    RunFrame(*app);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(saved.vertices[i].x, app->mesh.screenVertices[i].x) << i;
    std::filesystem::remove_all(folder);
}

TEST_F(AppTest, AnEmptyObjectStillGoesThroughTheRenderer)
{
    // With motion blur on, the renderer fades the last picture; a frame that skipped the
    // renderer for an empty object would clear it instead.
    NullProgress progress;
    ReplaceMesh(app->mesh, {}, {}, progress);
    HandleKeyDown(*app, key::kF1);
    ASSERT_EQ(app->commands[cmd::kMotionBlur], 0) << "motion blur on";
    std::fill(app->buffers.view.color.begin(), app->buffers.view.color.end(), 0x64646464u);
    RunFrame(*app);
    const uint32_t middle =
        app->buffers.view.color[size_t(app->layout.viewHeight / 2) * app->layout.viewWidth + 8];
    EXPECT_NE(middle, 0u);
    EXPECT_NE(middle, 0x64646464u);
}

TEST_F(AppTest, TheStrokeOfANewSketchShowsOverTheView)
{
    // The late overlays reach the shell's sketch through the frame hooks, also with the
    // object emptied by "sketch new object".
    ChooseAndDispatch(*app, cmd::kSketchNewObject);
    ASSERT_EQ(app->mesh.faceCount, 0u);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, 100, kViewTop + 50));
    for (int32_t x = 100; x < 140; ++x)
        HandleEvent(*app, Mouse(EventKind::kMouseMove, x, kViewTop + 50));
    HandleEvent(*app, Mouse(EventKind::kLeftUp, 140, kViewTop + 50));
    RunFrame(*app);
    const uint32_t* row = app->buffers.view.color.data() + size_t(50) * app->layout.viewWidth;
    for (int32_t x = 100; x < 140; ++x)
        EXPECT_EQ(row[x] & 0x0000FFFFu, 0x0000FFFFu) << x;
    EXPECT_EQ(row[160] & 0x0000FFFFu, 0u) << "off the stroke";
}

TEST_F(AppTest, MainLoopRunsFramesAndEndsOnEscape)
{
    WindowEvent space;
    space.kind = EventKind::kKeyDown;
    space.key = key::kSpace;
    WindowEvent escape = space;
    escape.key = key::kEscape;
    platform.events = {space, escape};
    EXPECT_EQ(MainLoop(*app), 0);
    EXPECT_EQ(app->frameCount, 2u);
    EXPECT_EQ(app->statusText, "Flat Shading");
}

}  // namespace
