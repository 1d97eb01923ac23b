// Clicks on the view through the event path: a pick says what it marks, a click that only
// picks changes nothing, and a press ends with its release even when a long pass held the
// events.
#include <gtest/gtest.h>

#include "event_fixtures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "platform/headless_platform.h"
#include "render/pick.h"
#include "render/tessellation_area.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

class PicksTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = Startup(platform, {});
        // test1.3ds: nine separate objects, so nine chunks with markers of their own.
        platform.openAnswers.push_back(DataPath("meshes/3ds/test1.3ds"));
        HandleKeyDown(*app, 'N');
        ASSERT_EQ(app->mesh.vertexCount, 288u);
        SetCommandState<cmd::kRunStop>(app->commands, RunStop::kStop);  // a still view
    }

    // The client position of a pixel whose pick value is a chunk marker (drawn by a frame).
    bool FindChunkMarker(int32_t& x, int32_t& y, uint32_t& chunk)
    {
        RunFrame(*app);
        const Block<uint32_t>& pick = app->buffers.view.pick;
        const size_t w = size_t(app->layout.viewWidth);
        for (size_t i = 0; i < size_t(app->layout.viewWidth) * app->layout.viewHeight; ++i)
            if (PickOf(pick[i], PickKind::kChunk, chunk) && chunk != 0 &&
                chunk != app->mesh.chunkCount) {
                x = int32_t(i % w);
                y = int32_t(i / w) + kViewTop;
                return true;
            }
        return false;
    }
    void Click(int32_t x, int32_t y)
    {
        HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
        HandleEvent(*app, Mouse(EventKind::kLeftUp, x, y));
    }
    std::vector<Vertex> Vertices() const
    {
        return {app->mesh.vertices.data(), app->mesh.vertices.data() + app->mesh.vertexCount};
    }
    std::vector<Face> Faces() const
    {
        return {app->mesh.faces.data(), app->mesh.faces.data() + app->mesh.faceCount};
    }
    static bool SameBits(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
    {
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

// A chunk number is no face number: "remove triangle" finds no face on a chunk marker.
TEST_F(PicksTest, RemoveTriangleOnAChunkMarkerFindsNoFace)
{
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    SetCommandState<cmd::kEditMesh>(app->commands, EditElement::kFace);
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kRemoveTriangle);
    int32_t x = 0, y = 0;
    uint32_t chunk = 0;
    ASSERT_TRUE(FindChunkMarker(x, y, chunk));
    const std::vector<Face> faces = Faces();
    Click(x, y);
    EXPECT_EQ(Faces(), faces);
    EXPECT_EQ(app->notice, "Remove triangle: no face is picked.");
}

// With "edit mesh" on vertices, faces or edges, a click (and a drag) on a chunk marker moves
// no vertex; a click that only picks writes nothing back, however often it is repeated.
TEST_F(PicksTest, ClicksThatOnlyPickChangeNoVertexBit)
{
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    for (const EditElement edit :
         {EditElement::kOff, EditElement::kVertex, EditElement::kFace, EditElement::kEdge}) {
        SCOPED_TRACE(int(edit));
        SetCommandState<cmd::kEditMesh>(app->commands, edit);
        int32_t x = 0, y = 0;
        uint32_t chunk = 0;
        ASSERT_TRUE(FindChunkMarker(x, y, chunk));
        const std::vector<Vertex> before = Vertices();
        for (int k = 0; k < 3; ++k) {
            Click(x, y);
            RunFrame(*app);
        }
        HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
        HandleEvent(*app, Mouse(EventKind::kMouseMove, x + 40, y + 25));
        HandleEvent(*app, Mouse(EventKind::kLeftUp, x + 40, y + 25));
        RunFrame(*app);
        EXPECT_TRUE(SameBits(Vertices(), before));
        EXPECT_EQ(app->mesh.currentChunk, int32_t(chunk));
    }
}

// With the custom rotation axis, a press that grabs a handle of the tessellation area moves
// the handle and does not turn the object.
TEST_F(PicksTest, GrabbingAnAreaHandleStartsNoTurn)
{
    SetCommandState<cmd::kRotaryAxle>(app->commands, RotaryAxle::kCustom);
    SetCommandState<cmd::kSetTesselateArea>(app->commands, OnOff::kOn);
    RunFrame(*app);
    const int32_t w = app->layout.viewWidth, h = app->layout.viewHeight;
    int32_t hx = -1, hy = -1;
    for (int32_t y = 0; y < h && hx < 0; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (TessellationHandleAt(app->buffers.view, x, y) != 0) {
                hx = x;
                hy = y;
                break;
            }
    ASSERT_GE(hx, 0) << "no handle drawn";
    const uint32_t angleY = app->view.angleY, angleZ = app->view.angleZ;
    const auto area = std::to_array(app->layout.tessellationArea);
    HandleEvent(*app, Mouse(EventKind::kLeftDown, hx, hy + kViewTop));
    HandleEvent(*app, Mouse(EventKind::kMouseMove, hx + 30, hy + kViewTop + 20));
    EXPECT_NE(std::to_array(app->layout.tessellationArea), area) << "the handle moves";
    RunFrame(*app);
    HandleEvent(*app, Mouse(EventKind::kLeftUp, hx + 30, hy + kViewTop + 20));
    RunFrame(*app);
    EXPECT_EQ(app->view.angleY, angleY);
    EXPECT_EQ(app->view.angleZ, angleZ);
}

// A long pass started by a click keeps the release it takes from the queue: the pointer
// moves after it drag nothing, and the next menu click writes no stretched face.
TEST_F(PicksTest, AReleaseDuringALongPassEndsThePress)
{
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    SetCommandState<cmd::kEditMesh>(app->commands, EditElement::kFace);
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kMarkInsideVertices);
    int32_t x = 0, y = 0;
    uint32_t chunk = 0;
    ASSERT_TRUE(FindChunkMarker(x, y, chunk));
    const std::vector<Vertex> before = Vertices();
    platform.events.push_back(Mouse(EventKind::kLeftUp, x, y));  // released during the pass
    HandleEvent(*app, Mouse(EventKind::kLeftDown, x, y));
    EXPECT_TRUE(platform.events.empty()) << "the pass took the release";
    EXPECT_FALSE(app->interaction.leftHeld);
    HandleEvent(*app, Mouse(EventKind::kMouseMove, x + 200, y + 150));
    RunFrame(*app);
    // A click on "zoom in" in the menu.
    for (const MenuItem& item : app->menu.items)
        if (item.command == cmd::kZoomIn) {
            Click(app->layout.viewWidth + item.x0 + 5, item.y0 + 5);
            break;
        }
    RunFrame(*app);
    EXPECT_TRUE(SameBits(Vertices(), before));
}

// After a chunk operation the chunks are numbered anew: the current chunk is the number of
// the same part after it, or none when the part is gone.
TEST_F(PicksTest, TheCurrentChunkFollowsItsPartThroughAnOperation)
{
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kInvertNormals);
    int32_t x = 0, y = 0;
    uint32_t chunk = 0;
    // Picks in turn chunks whose number the rebuild changes, until one does.
    for (int tries = 0; tries < 4; ++tries) {
        ASSERT_TRUE(FindChunkMarker(x, y, chunk));
        const std::vector<Face> before = Faces();
        Click(x, y);
        // The faces the flip turned are those of one part: the current chunk's, all of them.
        const std::vector<Face> after = Faces();
        ASSERT_EQ(after.size(), before.size());
        // Faces as corner cycles starting at their smallest corner.
        const auto cycle = [](Face f) {
            while (f.a > f.b || f.a > f.c)
                f = {f.b, f.c, f.a};
            return f;
        };
        std::vector<Face> turnedBefore, cyclesBefore;
        for (const Face& f : before) {
            turnedBefore.push_back(cycle({f.a, f.c, f.b}));
            cyclesBefore.push_back(cycle(f));
        }
        uint32_t turned = 0;
        for (uint32_t f = 0; f < after.size(); ++f) {
            const Face c = cycle(after[f]);
            const bool wasTurned =
                std::find(turnedBefore.begin(), turnedBefore.end(), c) != turnedBefore.end() &&
                std::find(cyclesBefore.begin(), cyclesBefore.end(), c) == cyclesBefore.end();
            turned += wasTurned;
            EXPECT_EQ(wasTurned, int32_t(app->mesh.faceChunk[f]) == app->mesh.currentChunk) << f;
        }
        EXPECT_GT(turned, 0u);
    }
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kDelete);
    ASSERT_TRUE(FindChunkMarker(x, y, chunk));
    Click(x, y);
    EXPECT_EQ(app->mesh.currentChunk, -1) << "the part is gone";
}

}  // namespace
