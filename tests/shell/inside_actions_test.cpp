// The inside-face, crop, orientation and inside-vertex commands driven as the window drives
// them: through the action table, with the App's state before and after.
#include "shell/inside_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../mesh/inside_fixtures.h"
#include "base/bits.h"
#include "formats/load_object.h"
#include "mesh/chunks.h"
#include "mesh/inside_faces.h"
#include "mesh/rebuild.h"
#include "platform/headless_platform.h"
#include "render/visibility.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "ui/command_states.h"

namespace {

class InsideActionsTest : public testing::Test {
protected:
    void SetUp() override { app = Startup(platform, {}); }

    void Use(const MeshData& data)
    {
        ReplaceMesh(app->mesh, data.vertices, data.faces, app->progress);
        DiscardAnalysesAndMarks(*app);
    }
    void PressEscapeDuringTheNextPass()
    {
        WindowEvent escape;
        escape.kind = EventKind::kKeyDown;
        escape.key = key::kEscape;
        platform.events.push_back(escape);
    }
    // Marks every edge collided with "mark intersected edges" on, as that analysis would
    // leave them.
    void MarkEveryEdgeCollided(bool collided)
    {
        SetCommandState<cmd::kMarkIntersectedEdges>(app->commands, OffOn::kOn);
        app->mesh.collidedEdgeBits.Reset(BitArrayBytes(app->mesh.edgeCount) + 8,
                                         collided ? BlockFill::kOnes : BlockFill::kZero);
    }
    // The marks a marking of the same object left, without running the pass again.
    void MarkAgain(const std::vector<uint8_t>& marks)
    {
        SetCommandState<cmd::kMarkInsideVertices>(app->commands, OffOn::kOn);
        app->mesh.insideVertexBits.Reset(marks.size(), BlockFill::kAny);
        std::copy(marks.begin(), marks.end(), app->mesh.insideVertexBits.data());
        app->mesh.insideVertexCount = 8;
    }
    // The operation run on a click on a marker of chunk `picked`.
    void ChunkOperation(ChunkOperation operation, uint32_t picked)
    {
        SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
        SetCommandState<cmd::kChunkOperations>(app->commands, operation);
        RunChunkOperation(*app, MakePick(PickKind::kChunk, picked));
    }
    bool OnlyOuterFacesLeft() const
    {
        for (uint32_t f = 0; f < app->mesh.faceCount; ++f)
            if (!FaceHasCornerBeyond(app->mesh, app->mesh.faces[f], 0.5f))
                return false;
        return app->mesh.faceCount == 12;
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

TEST_F(InsideActionsTest, RemoveInsideFacesKeepsTheOuterBoxAndDropsTheAnalyses)
{
    Use(CubeInCube());
    // Marks of the object before the change must not outlive it.
    app->mesh.insideVertexBits.Reset(8, BlockFill::kOnes);
    SetCommandState<cmd::kMarkInsideVertices>(app->commands, OffOn::kOn);
    ChooseAndDispatch(*app, cmd::kRemoveInsideFaces);
    EXPECT_TRUE(OnlyOuterFacesLeft());
    EXPECT_EQ(app->mesh.vertexCount, 8u);
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());
    EXPECT_FALSE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));

    // Nothing inside: the object stays as it is.
    const std::vector<Face> before = FacesOf(app->mesh);
    ChooseAndDispatch(*app, cmd::kRemoveInsideFaces);
    EXPECT_EQ(FacesOf(app->mesh), before);
}

TEST_F(InsideActionsTest, EscapeStopsAPassWithTheObjectUnchanged)
{
    for (const int command : {cmd::kRemoveInsideFaces, cmd::kCropFront, cmd::kMarkInsideVertices}) {
        SCOPED_TRACE(command);
        Use(CubeInCube());
        const std::vector<Face> before = FacesOf(app->mesh);
        PressEscapeDuringTheNextPass();
        ChooseAndDispatch(*app, command);
        EXPECT_EQ(FacesOf(app->mesh), before);
        EXPECT_TRUE(app->mesh.insideVertexBits.empty());
        EXPECT_FALSE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));
        EXPECT_NE(app->notice.find("stopped"), std::string::npos) << app->notice;
        EXPECT_TRUE(platform.events.empty());
    }
}

TEST_F(InsideActionsTest, InsideVertexMarksDriveTheTwoRemovals)
{
    Use(CubeInCube());
    // Without marks neither removal does anything.
    ChooseAndDispatch(*app, cmd::kRemoveAllInner);
    ChooseAndDispatch(*app, cmd::kRemoveInsideMarked);
    EXPECT_EQ(app->mesh.faceCount, 24u);

    ChooseAndDispatch(*app, cmd::kMarkInsideVertices);
    ASSERT_TRUE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));
    EXPECT_EQ(app->mesh.insideVertexCount, 8u);
    const uint8_t* bits = app->mesh.insideVertexBits.data();
    const std::vector<uint8_t> marks(bits, bits + app->mesh.insideVertexBits.size());
    // "remove triangles with inside vertices and without intersected edges" needs both
    // marks: every edge collided keeps every face, and a removal that removed nothing
    // keeps the marks, which still describe the object.
    ChooseAndDispatch(*app, cmd::kRemoveInsideMarked);
    EXPECT_EQ(app->mesh.faceCount, 24u);
    MarkEveryEdgeCollided(true);
    ChooseAndDispatch(*app, cmd::kRemoveInsideMarked);
    EXPECT_EQ(app->mesh.faceCount, 24u);
    EXPECT_EQ(app->mesh.insideVertexCount, 8u);
    EXPECT_TRUE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));

    MarkAgain(marks);
    MarkEveryEdgeCollided(false);
    ChooseAndDispatch(*app, cmd::kRemoveInsideMarked);
    EXPECT_TRUE(OnlyOuterFacesLeft());

    Use(CubeInCube());
    MarkAgain(marks);
    ChooseAndDispatch(*app, cmd::kRemoveAllInner);
    EXPECT_TRUE(OnlyOuterFacesLeft());
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());
    EXPECT_FALSE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));

    // Switching the marking off empties the marks.
    MarkAgain(marks);
    ChooseAndDispatch(*app, cmd::kMarkInsideVertices);
    EXPECT_FALSE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());
}

TEST_F(InsideActionsTest, ChunkOperationsWorkOnThePickedChunk)
{
    Use(CubeInCube());
    ASSERT_EQ(app->mesh.chunkCount, 2u);
    ChunkOperation(ChunkOperation::kDeleteFrontFaces, 2);  // no marks yet
    EXPECT_EQ(app->mesh.faceCount, 24u);

    // Against the outer box alone the inner corners are hidden; against the inner box
    // alone nothing is.
    ChunkOperation(ChunkOperation::kMarkInsideVertices, 1);
    EXPECT_EQ(app->mesh.insideVertexCount, 8u);
    ChunkOperation(ChunkOperation::kMarkInsideVertices, 2);
    EXPECT_EQ(app->mesh.insideVertexCount, 0u);
    EXPECT_EQ(app->mesh.faceCount, 24u);

    // Picking the face numbered 0 picks the inner box, all of it.
    ChunkOperation(ChunkOperation::kDeleteFrontFaces, 0);
    EXPECT_TRUE(OnlyOuterFacesLeft());
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());
}

TEST_F(InsideActionsTest, CropFacesKeepsTheFacesInsideTheArea)
{
    Use(Cube());
    float* area = app->layout.tessellationArea;
    const float whole[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    std::copy(whole, whole + 4, area);
    ChooseAndDispatch(*app, cmd::kCropFaces);
    EXPECT_EQ(app->mesh.faceCount, 12u);

    // The left half of the view: the faces seen there.
    area[2] = float(app->view.centreX);
    ChooseAndDispatch(*app, cmd::kCropFaces);
    EXPECT_GT(app->mesh.faceCount, 0u);
    EXPECT_LT(app->mesh.faceCount, 12u);

    // An area without a vertex leaves no face, and the program goes on.
    const float none[4] = {7, 7, 8, 8};
    std::copy(none, none + 4, area);
    ChooseAndDispatch(*app, cmd::kCropFaces);
    EXPECT_EQ(app->mesh.faceCount, 0u);
    EXPECT_NE(app->notice.find("no face"), std::string::npos);
    RunFrame(*app);
}

TEST_F(InsideActionsTest, FixNormalVectorTurnsReversedFacesOutwards)
{
    // Two faces reversed; every run fixes those seen from its own random orientation.
    MeshData data = Cube();
    std::swap(data.faces[0].a, data.faces[0].b);
    std::swap(data.faces[7].a, data.faces[7].b);
    Use(data);
    const auto outward = [&] {
        int n = 0;
        for (uint32_t f = 0; f < app->mesh.faceCount; ++f) {
            const Face face = app->mesh.faces[f];
            const Vec3 a = app->mesh.vertices[face.a], b = app->mesh.vertices[face.b],
                       c = app->mesh.vertices[face.c];
            const Vec3 n3 = Cross3(b - a, c - a);
            n += Dot3(n3, Vec3{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z}) > 0;
        }
        return n;
    };
    ASSERT_EQ(outward(), 10);
    for (int run = 0; run < 30 && outward() != 12; ++run)
        ChooseAndDispatch(*app, cmd::kFixNormalVector);
    EXPECT_EQ(outward(), 12);
    ChooseAndDispatch(*app, cmd::kFixNormalVector);
    EXPECT_EQ(outward(), 12);
}

// Every command and chunk operation of these repairs on an empty object and a one-face
// object: no crash, and an object whose indices are all in range.
TEST_F(InsideActionsTest, EveryCommandSurvivesAnEmptyAndAOneFaceObject)
{
    const MeshData objects[] = {{}, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}};
    const int commands[] = {cmd::kRemoveInsideFaces,  cmd::kCropFront,
                            cmd::kCropFaces,          cmd::kMarkInsideVertices,
                            cmd::kRemoveInsideMarked, cmd::kRemoveAllInner,
                            cmd::kFixNormalVector,    cmd::kMarkInsideVertices};
    for (const MeshData& object : objects) {
        SCOPED_TRACE(object.faces.size());
        Use(object);
        for (const int command : commands)
            ChooseAndDispatch(*app, command);
        ChunkOperation(ChunkOperation::kMarkInsideVertices, 0);
        ChunkOperation(ChunkOperation::kDeleteFrontFaces, 0);
        ChunkOperation(ChunkOperation::kDeleteFrontFaces, 7);
        RunFrame(*app);
        for (uint32_t f = 0; f < app->mesh.faceCount; ++f)
            EXPECT_TRUE(CornersInRange(app->mesh.faces[f], app->mesh.vertexCount));
    }
}

// The repairs on every mesh of the test data (the passes with a few orientations, to keep
// the run short): each result is an object the rebuild accepts, with every index in range,
// no deleted face and every vertex used.
TEST(InsideRepairs, EveryTestMeshComesOutValid)
{
    const std::filesystem::path root = std::filesystem::path(VESKARO_DATA_DIR) / "meshes";
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "no test meshes";
    const std::span<const Orientation> few = CropFrontOrientations().first(4);
    int meshes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        for (int step = 0; step < 6; ++step) {
            Mesh mesh;
            NullProgress progress;
            if (!LoadObjectFile(mesh, entry.path().string(), progress).Ok())
                break;
            UnstoppedPass monitor;
            Block<uint8_t> visible;
            InsideVertexMarks marks;
            switch (step) {
            case 0:
                ASSERT_TRUE(FindVisibleFaces(visible, mesh, few, 2, monitor));
                KeepFlaggedFaces(mesh, visible.data());
                break;
            case 1: {
                const float area[4] = {-2.0f, -2.0f, 0.3f, 2.0f};
                for (uint32_t v = 0; v < mesh.vertexCount; ++v)
                    mesh.screenVertices[v] = mesh.vertices[v];
                CropFaces(mesh, area);
                break;
            }
            case 2: FixFaceOrientation(mesh, {10, 200, 33}); break;
            default:
                ASSERT_TRUE(FindInsideVertices(
                    marks, mesh, step == 5 ? std::optional<uint32_t>(0) : std::nullopt, few, 2,
                    monitor));
                mesh.insideVertexBits = std::move(marks.bits);
                mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount) + 8, BlockFill::kZero);
                if (step == 3)
                    RemoveInsideTriangles(mesh);
                else if (step == 4)
                    RemoveInnerTriangles(mesh);
                else
                    DeleteOuterFacesOfChunk(mesh, ChunkOfPick(0, mesh.chunkCount));
                break;
            }
            RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
            std::vector<bool> used(mesh.vertexCount, false);
            for (uint32_t f = 0; f < mesh.faceCount; ++f) {
                const Face face = mesh.faces[f];
                ASSERT_TRUE(CornersInRange(face, mesh.vertexCount));
                EXPECT_FALSE(face.a == face.b || face.b == face.c || face.a == face.c);
                used[face.a] = used[face.b] = used[face.c] = true;
            }
            EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "step " << step;
        }
        ++meshes;
    }
    EXPECT_GT(meshes, 20);
}

}  // namespace
