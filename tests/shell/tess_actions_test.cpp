// The midpoint split, crack and optimisation commands and their chunk operations, driven
// through the App as the window drives them.
#include "shell/tess_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <tuple>

#include "../mesh/mesh_fixtures.h"
#include "../mesh/topology_checks.h"
#include "base/bits.h"
#include "closed_meshes.h"
#include "formats/load_object.h"
#include "mesh/chunks.h"
#include "platform/headless_platform.h"
#include "render/frame_renderer.h"
#include "render/view_state.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/object_loading.h"
#include "shell/render_settings.h"
#include "shell/startup.h"

namespace {

class TessActionsTest : public testing::Test {
protected:
    void SetUp() override { app = Startup(platform, {}); }

    void Use(const MeshData& data)
    {
        NullProgress progress;
        ReplaceMesh(app->mesh, data.vertices, data.faces, progress);
    }

    // What --info and the renderer rely on: indices in range, finite coordinates, every
    // derived array as long as its count.
    void ExpectValidMesh()
    {
        const Mesh& m = app->mesh;
        for (uint32_t f = 0; f < m.faceCount; ++f)
            ASSERT_TRUE(CornersInRange(m.faces[f], m.vertexCount)) << f;
        for (uint32_t v = 0; v < m.vertexCount; ++v)
            ASSERT_TRUE(std::isfinite(m.vertices[v].x + m.vertices[v].y + m.vertices[v].z));
        for (uint32_t e = 0; e < m.edgeCount; ++e)
            ASSERT_TRUE(m.edges[e].a < m.vertexCount && m.edges[e].b < m.vertexCount);
        if (m.faceCount == 0)
            return;
        EXPECT_GE(m.faceNormals.size(), m.faceCount);
        EXPECT_GE(m.viewFaceNormals.size(), m.faceCount);
        EXPECT_GE(m.screenVertices.size(), m.vertexCount);
        EXPECT_GE(m.viewVertexNormals.size(), m.vertexCount);
        EXPECT_GE(m.faceChunk.size(), m.faceCount);
    }

    void Load(const char* name)
    {
        NullProgress progress;
        ASSERT_TRUE(LoadObjectFile(app->mesh, DataPath(name), progress).Ok()) << name;
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

// A face by its corner numbers, turned to start at the smallest: the cycle is kept.
Face Turned(Face f)
{
    if (f.b < f.a && f.b < f.c)
        return {f.b, f.c, f.a};
    if (f.c < f.a && f.c < f.b)
        return {f.c, f.a, f.b};
    return f;
}

bool FaceLess(Face x, Face y) { return std::tie(x.a, x.b, x.c) < std::tie(y.a, y.b, y.c); }

}  // namespace

TEST_F(TessActionsTest, TesselateSelectedPartSplitsTheWholeObjectAndDropsTheAnalyses)
{
    Use(Cube());
    app->mesh.insideVertexBits.Reset(1, BlockFill::kOnes);
    SetCommandState<cmd::kMarkInsideVertices>(app->commands, OffOn::kOn);
    ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
    EXPECT_EQ(app->mesh.faceCount, 48u);
    EXPECT_EQ(CheckTopology(app->mesh).borderEdges, 0u);
    EXPECT_TRUE(app->mesh.insideVertexBits.empty());
    EXPECT_FALSE(IsCommandOn<cmd::kMarkInsideVertices>(app->commands));
    RunFrame(*app);
    ExpectValidMesh();
}

// A part of a closed object split: every junction along the rim is closed again, and the
// frame after it (hundreds of faces more than the old normal arrays held) stays inside its
// arrays.
TEST_F(TessActionsTest, AnAreaSplitLeavesNoCrackAndTheNextFrameFits)
{
    platform.openAnswers.push_back(DataPath("meshes/ply/spot.ply"));
    OpenObject(*app, LoadMode::kReplace);
    ASSERT_GT(app->mesh.faceCount, 1000u);
    const Topology before = CheckTopology(app->mesh);
    RunFrame(*app);
    const Layout& l = app->layout;
    const float area[4] = {float(l.viewWidth) * 0.3f, float(l.viewHeight) * 0.2f,
                           float(l.viewWidth) * 0.6f, float(l.viewHeight) * 0.7f};
    std::copy(area, area + 4, app->layout.tessellationArea);
    SetCommandState<cmd::kTesselateTarget>(app->commands, TesselateTarget::kArea);
    SetCommandState<cmd::kPartToTesselate>(app->commands, PartToTesselate::kPositiveZVertices);
    const uint32_t faces = app->mesh.faceCount;
    ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
    EXPECT_GT(app->mesh.faceCount, faces + 1000);
    EXPECT_LT(app->mesh.faceCount, 4 * faces);
    const Topology after = CheckTopology(app->mesh);
    EXPECT_EQ(after.borderEdges, before.borderEdges);
    EXPECT_EQ(after.unpairedSides, before.unpairedSides);
    RunFrame(*app);
    ExpectValidMesh();
}

// The faces turned and sorted: the rebuild after a repair orders them by chunk anew.
std::vector<Face> FaceSet(const Mesh& m)
{
    std::vector<Face> faces(m.faceCount);
    std::transform(m.faces.data(), m.faces.data() + m.faceCount, faces.begin(), Turned);
    std::sort(faces.begin(), faces.end(), FaceLess);
    return faces;
}

// A closed object has no crack: "remove cracks" leaves every face as it was, and the
// vertices where they were (the rebuild after it fits the object again, to the last bit).
TEST_F(TessActionsTest, RemoveCracksLeavesEveryClosedMeshAsItWas)
{
    for (const char* name : kClosedMeshFiles) {
        SCOPED_TRACE(name);
        Load(name);
        const std::vector<Face> faces = FaceSet(app->mesh);
        const std::vector<Vertex> vertices(app->mesh.vertices.data(),
                                           app->mesh.vertices.data() + app->mesh.vertexCount);
        ChooseAndDispatch(*app, cmd::kRemoveCracks);
        EXPECT_EQ(FaceSet(app->mesh), faces);
        ASSERT_EQ(app->mesh.vertexCount, vertices.size());
        float moved = 0;
        for (uint32_t v = 0; v < app->mesh.vertexCount; ++v) {
            const Vec3 d = app->mesh.vertices[v] - vertices[v];
            moved = std::max({moved, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        }
        EXPECT_LT(moved, 1e-6f);
    }
}

// "tesselate chunk" on an object of a hundred chunks, the whole chunk or its front faces
// in an area: every face of the other chunks stays as it was (its neighbours across a
// split side are in its own chunk, which joins faces through shared vertices). The old
// vertices keep their numbers: they are all still used, and the clean-up keeps the order.
TEST_F(TessActionsTest, TesselateChunkChangesNoFaceOfAnotherChunk)
{
    Load("meshes/3ds/cycloidal.3ds");
    const Mesh& m = app->mesh;
    ASSERT_GT(m.chunkCount, 2u);
    uint32_t largest = 1;
    for (uint32_t k = 1; k <= m.chunkCount; ++k)
        if (m.chunkTable[k].faceCount > m.chunkTable[largest].faceCount)
            largest = k;
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kTesselate);
    for (const uint32_t picked : {1u, largest})
        for (const bool frontInArea : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << picked << (frontInArea ? ", front faces in an area" : ""));
            Load("meshes/3ds/cycloidal.3ds");
            RunFrame(*app);
            const Layout& l = app->layout;
            const float area[4] = {0, 0, float(l.viewWidth) * 0.6f, float(l.viewHeight) * 0.6f};
            std::copy(area, area + 4, app->layout.tessellationArea);
            SetCommandState<cmd::kTesselateTarget>(app->commands,
                                                   frontInArea ? TesselateTarget::kArea
                                                               : TesselateTarget::kWholeObject);
            SetCommandState<cmd::kPartToTesselate>(app->commands,
                                                   frontInArea ? PartToTesselate::kPositiveZVertices
                                                               : PartToTesselate::kWholeObject);
            std::vector<Face> others;
            for (uint32_t f = 0; f < m.faceCount; ++f)
                if (!FaceOfChunk(m.faceChunk[f], picked, m.chunkCount))
                    others.push_back(Turned(m.faces[f]));
            const uint32_t faces = m.faceCount;
            RunChunkOperation(*app, picked);
            ASSERT_GT(m.faceCount, faces);
            const std::vector<Face> after = FaceSet(m);
            std::sort(others.begin(), others.end(), FaceLess);
            std::vector<Face> lost;
            std::set_difference(others.begin(), others.end(), after.begin(), after.end(),
                                std::back_inserter(lost), FaceLess);
            EXPECT_EQ(lost.size(), 0u) << "of " << others.size();
        }
}

// The area is the one drawn over the object as the view shows it: with three different
// turns, the faces split are exactly those whose corners lie inside it on the screen, and
// each of their sides gets a midpoint (the rebuild drops the others).
TEST_F(TessActionsTest, TheAreaSplitTakesTheFacesTheTurnedViewShowsInIt)
{
    Load("meshes/ply/spot.ply");
    app->view.angleX = 30;
    app->view.angleY = 75;
    app->view.angleZ = 140;
    ASSERT_TRUE(
        ComputeSeenVertices(app->view, app->mesh, RenderSettingsFromCommands(app->commands).tools));
    const Layout& l = app->layout;
    const float area[4] = {float(l.viewWidth) * 0.3f, float(l.viewHeight) * 0.2f,
                           float(l.viewWidth) * 0.6f, float(l.viewHeight) * 0.7f};
    std::copy(area, area + 4, app->layout.tessellationArea);
    const Mesh& m = app->mesh;
    const auto inside = [&](uint32_t v) {
        const Vec3 s = m.screenVertices[v];
        return s.x >= area[0] && s.x < area[2] && s.y >= area[1] && s.y < area[3];
    };
    std::set<std::pair<uint32_t, uint32_t>> sides;
    for (uint32_t f = 0; f < m.faceCount; ++f) {
        const Face face = m.faces[f];
        if (inside(face.a) && inside(face.b) && inside(face.c))
            for (auto [a, b] : {std::pair{face.a, face.b}, {face.b, face.c}, {face.c, face.a}})
                sides.insert({std::min(a, b), std::max(a, b)});
    }
    ASSERT_GT(sides.size(), 100u);
    const uint32_t vertices = m.vertexCount;
    SetCommandState<cmd::kTesselateTarget>(app->commands, TesselateTarget::kArea);
    ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
    EXPECT_EQ(m.vertexCount, vertices + sides.size());
}

TEST_F(TessActionsTest, TesselateChunkNeedsAChunkPickAndKeepsTheCubeClosed)
{
    Use(Cube());
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kTesselate);
    RunChunkOperation(*app, 1);  // "show chunks" off: the pick is no chunk
    EXPECT_EQ(app->mesh.faceCount, 12u);
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    RunChunkOperation(*app, 1);
    EXPECT_EQ(app->mesh.faceCount, 48u);
    const Topology t = CheckTopology(app->mesh);
    EXPECT_EQ(t.borderEdges, 0u);
    EXPECT_EQ(t.unpairedSides, 0u);
}

TEST_F(TessActionsTest, RemoveTriangleTakesOnlyAFacePickInRange)
{
    struct Case {
        const char* name;
        EditElement edit;
        uint32_t picked;
        uint32_t faces;
    } const cases[] = {
        {"a face", EditElement::kFace, MakePick(PickKind::kFace, 3), 11},
        {"the last face", EditElement::kFace, MakePick(PickKind::kFace, 11), 11},
        {"one past the last face", EditElement::kFace, MakePick(PickKind::kFace, 12), 12},
        {"a chunk number taken for a face", EditElement::kFace, MakePick(PickKind::kChunk, 3), 12},
        {"a vertex", EditElement::kFace, MakePick(PickKind::kVertex, 3), 12},
        {"edit mesh on vertices", EditElement::kVertex, MakePick(PickKind::kFace, 3), 12},
        {"no markers", EditElement::kOff, MakePick(PickKind::kFace, 3), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(Cube());
        SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kRemoveTriangle);
        SetCommandState<cmd::kEditMesh>(app->commands, c.edit);
        RunChunkOperation(*app, c.picked);
        EXPECT_EQ(app->mesh.faceCount, c.faces);
    }
}

TEST_F(TessActionsTest, TesselateInnerNeedsBothAnalyses)
{
    Use(Cube());
    ChooseAndDispatch(*app, cmd::kTesselateInner);
    EXPECT_EQ(app->mesh.faceCount, 12u);
    EXPECT_NE(app->notice.find("first"), std::string::npos) << app->notice;

    // Every vertex inside, every edge collided: every face qualifies.
    app->mesh.insideVertexBits.Reset(1, BlockFill::kZero);
    app->mesh.collidedEdgeBits.Reset(BitArrayBytes(app->mesh.edgeCount), BlockFill::kOnes);
    ChooseAndDispatch(*app, cmd::kTesselateInner);
    EXPECT_EQ(app->mesh.faceCount, 48u);
    EXPECT_TRUE(app->mesh.collidedEdgeBits.empty());
}

TEST_F(TessActionsTest, ProcessOptimizationAndChangeGeometryFillAHole)
{
    MeshData cube = Cube();
    cube.faces.erase(cube.faces.begin() + 5);
    Use(cube);
    SetCommandState<cmd::kSelectOptimization>(app->commands, Optimization::kFillHoles);
    ChooseAndDispatch(*app, cmd::kProcessOptimization);
    EXPECT_EQ(app->mesh.faceCount, 12u);
    EXPECT_EQ(CheckTopology(app->mesh).unpairedSides, 0u);

    Use(cube);
    SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kChangeGeometry);
    SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
    RunChunkOperation(*app, 1);
    EXPECT_EQ(app->mesh.faceCount, 12u);
}

// Every operation of this unit on every shared test mesh, an empty object and a
// one-face object: no crash, and a mesh the rest of the program can use.
TEST_F(TessActionsTest, EveryOperationLeavesAUsableMesh)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(DataPath("meshes")))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    files.push_back("");   // empty object
    files.push_back("1");  // one face
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto load = [&] {
            NullProgress progress;
            if (file.empty())
                ReplaceMesh(app->mesh, {}, {}, progress);
            else if (file == "1")
                Use({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}});
            else if (!LoadObjectFile(app->mesh, file, progress).Ok())
                return false;
            return true;
        };
        const auto run = [&](auto&& operation) {
            if (!load())
                return;
            operation();
            RunFrame(*app);
            ExpectValidMesh();
        };
        run([&] { ChooseAndDispatch(*app, cmd::kTesselateSelectedPart); });
        run([&] {
            SetCommandState<cmd::kTesselateTarget>(app->commands, TesselateTarget::kArea);
            ChooseAndDispatch(*app, cmd::kTesselateSelectedPart);
            SetCommandState<cmd::kTesselateTarget>(app->commands, TesselateTarget::kWholeObject);
        });
        run([&] {
            app->mesh.insideVertexBits.Reset(BitArrayBytes(app->mesh.vertexCount));
            app->mesh.collidedEdgeBits.Reset(BitArrayBytes(app->mesh.edgeCount), BlockFill::kOnes);
            ChooseAndDispatch(*app, cmd::kTesselateInner);
        });
        run([&] { ChooseAndDispatch(*app, cmd::kRemoveCracks); });
        for (Optimization o : {Optimization::kFillHoles, Optimization::kDeformGeometry,
                               Optimization::kDecreaseShortestEdge, Optimization::kRemoveClenched})
            run([&] {
                SetCommandState<cmd::kSelectOptimization>(app->commands, o);
                ChooseAndDispatch(*app, cmd::kProcessOptimization);
            });
        SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOn);
        SetCommandState<cmd::kEditMesh>(app->commands, EditElement::kFace);
        for (ChunkOperation op : {ChunkOperation::kTesselate, ChunkOperation::kChangeGeometry,
                                  ChunkOperation::kRemoveTriangle})
            for (uint32_t picked : {0u, 1u, 0xFFFFFFFEu})
                run([&] {
                    SetCommandState<cmd::kChunkOperations>(app->commands, op);
                    RunChunkOperation(*app, picked);
                });
        SetCommandState<cmd::kShowChunks>(app->commands, OffOn::kOff);
        SetCommandState<cmd::kEditMesh>(app->commands, EditElement::kOff);
        SetCommandState<cmd::kChunkOperations>(app->commands, ChunkOperation::kOff);
    }
}
