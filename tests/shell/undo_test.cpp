// Undo and redo of the object through the keys: every change the road records can be taken
// back to the bit, and done again.
#include <gtest/gtest.h>

#include "event_fixtures.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/mesh_change.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

// What a step must give back exactly.
struct Shape {
    std::vector<uint8_t> vertexBytes;
    std::vector<Face> faces;
    uint32_t joinedVertices = 0, joinedFaces = 0;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const Mesh& mesh)
{
    Shape s;
    const auto* v = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
    s.vertexBytes.assign(v, v + size_t(mesh.vertexCount) * sizeof(Vertex));
    s.faces.assign(mesh.faces.data(), mesh.faces.data() + mesh.faceCount);
    s.joinedVertices = mesh.joinedVertexCount;
    s.joinedFaces = mesh.joinedFaceCount;
    return s;
}

class UndoTest : public testing::Test {
protected:
    void Open(const char* file, char key = 'N')
    {
        platform.openAnswers.push_back(DataPath(file));
        HandleKeyDown(*app, uint32_t(key));
    }
    void Undo() { HandleKeyDown(*app, 'Z', mods::kCtrl); }
    void Redo(bool withY = false)
    {
        if (withY)
            HandleKeyDown(*app, 'Y', mods::kCtrl);
        else
            HandleKeyDown(*app, 'Z', mods::kCtrl | mods::kShift);
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
};

TEST_F(UndoTest, TheKeysNameTheStepAndStopAtTheEnds)
{
    const Shape heart = ShapeOf(app->mesh);
    Undo();
    EXPECT_EQ(app->notice, "Nothing to undo");
    EXPECT_EQ(ShapeOf(app->mesh), heart);

    ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
    const Shape split = ShapeOf(app->mesh);
    ASSERT_NE(split, heart);
    Undo();
    EXPECT_EQ(app->notice, "Undone: tesselate selected part");
    EXPECT_EQ(ShapeOf(app->mesh), heart);
    RunFrame(*app);  // the derived arrays fit the object given back
    Redo();
    EXPECT_EQ(app->notice, "Redone: tesselate selected part");
    EXPECT_EQ(ShapeOf(app->mesh), split);
    Redo(true);
    EXPECT_EQ(app->notice, "Nothing to redo");
    RunFrame(*app);
}

// Loads and joins are steps too; a new change after an undo drops the steps undone.
TEST_F(UndoTest, LoadsAndJoinsAreStepsAndANewChangeDropsTheRedo)
{
    const Shape heart = ShapeOf(app->mesh);
    Open("meshes/ply/cube_binary.ply");
    const Shape cube = ShapeOf(app->mesh);
    Open("meshes/3ds/test1.3ds", 'M');
    const Shape joined = ShapeOf(app->mesh);
    EXPECT_NE(joined.joinedFaces, 0u);
    Undo();
    EXPECT_EQ(app->notice, "Undone: join object");
    EXPECT_EQ(ShapeOf(app->mesh), cube);
    Undo();
    EXPECT_EQ(ShapeOf(app->mesh), heart);
    Redo();
    EXPECT_EQ(ShapeOf(app->mesh), cube);
    ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
    Redo();
    EXPECT_EQ(app->notice, "Nothing to redo");
    Undo();
    EXPECT_EQ(ShapeOf(app->mesh), cube);
}

// A pass stopped by Escape changes nothing and leaves nothing to undo; a command that
// found nothing to do records no step.
TEST_F(UndoTest, NothingChangedLeavesNothingToUndo)
{
    Open("meshes/ply/cube_binary.ply");
    Undo();  // the cube's load
    ASSERT_EQ(app->notice, "Undone: open object");
    Redo();
    platform.PushKey(key::kEscape);
    ChooseAndDispatch(*app, cmd::kRemoveInsideFaces);
    ChooseAndDispatch(*app, cmd::kRemoveCracks);  // a closed cube has no crack
    Undo();
    EXPECT_EQ(app->notice, "Undone: open object");
}

// A seeded run of the commands that need no pointer, then undo all gives the loaded object
// bit for bit, every state on the way back is the one recorded, and redo all the final one.
TEST_F(UndoTest, UndoAllGivesTheLoadedObjectAndRedoAllTheLast)
{
    const int commands[] = {
        cmd::kTesselateSelectedPart, cmd::kRemoveCracks,
        cmd::kProcessOptimization,   cmd::kSelectOptimization,
        cmd::kSmoothInsideEdges,     cmd::kSmoothInsideEdges2,
        cmd::kMergeVertices,         cmd::kSortChunks,
        cmd::kFixNormalVector,       cmd::kPartToTesselate,
        cmd::kTesselateTarget,       cmd::kTesselateEdgeIntersection,
        cmd::kRemoveUnusedVertices,  cmd::kRemoveDummyTriangles,
        cmd::kDisplacementFactor,    cmd::kCropFaces,
    };
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        app = Startup(platform, {});
        Open("meshes/3ds/test1.3ds");
        ResetMeshHistory(*app);  // the loaded object is where undo stops
        std::vector<Shape> states{ShapeOf(app->mesh)};
        std::mt19937 random(seed);
        for (int i = 0; i < 14; ++i) {
            const int command = commands[random() % std::size(commands)];
            const size_t cursor = app->history.cursor;
            ChooseAndDispatch(*app, command);
            RunFrame(*app);
            if (app->history.cursor != cursor)
                states.push_back(ShapeOf(app->mesh));
            ASSERT_EQ(ShapeOf(app->mesh), states.back()) << "command " << command;
        }
        ASSERT_GT(states.size(), 3u) << "the run changed the object";
        for (size_t k = states.size() - 1; k-- > 0;) {
            Undo();
            ASSERT_EQ(ShapeOf(app->mesh), states[k]) << "undo to state " << k;
            RunFrame(*app);
        }
        Undo();
        EXPECT_EQ(app->notice, "Nothing to undo");
        for (size_t k = 1; k < states.size(); ++k) {
            Redo();
            ASSERT_EQ(ShapeOf(app->mesh), states[k]) << "redo to state " << k;
        }
        RunFrame(*app);
    }
}

}  // namespace
