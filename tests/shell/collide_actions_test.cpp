// The collided-edge commands and the octal tree driven through the App, headless: what
// each leaves behind on real files, an empty object and a single face.
#include "shell/collide_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "base/bits.h"
#include "formats/load_object.h"
#include "mesh/rebuild.h"
#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "ui/command_states.h"

namespace {

// Empty when the mesh is one the rest of the program can use: arrays as long as the counts,
// every index in range, the analyses' bit arrays as long as what they describe.
std::string MeshFault(const Mesh& m)
{
    // Longer arrays are allowed, only shorter ones count as a fault. This test comes first because
    // the loops below index up to the counts.
    if (m.faces.size() < m.faceCount || m.vertices.size() < m.vertexCount ||
        m.edges.size() < m.edgeCount)
        return "arrays shorter than the counts";
    if (m.faceCount != 0 && m.faceNormals.size() < m.faceCount)
        return "normals shorter than the faces";
    for (uint32_t f = 0; f < m.faceCount; ++f)
        if (!CornersInRange(m.faces[f], m.vertexCount))
            return "face " + std::to_string(f) + " has an index out of range";
    for (uint32_t e = 0; e < m.edgeCount; ++e)
        if (m.edges[e].a >= m.vertexCount || m.edges[e].b >= m.vertexCount)
            return "edge " + std::to_string(e) + " has an index out of range";
    // An empty bit array means that no marking is on. A filled one needs a bit for every edge.
    if (!m.collidedEdgeBits.empty() && m.collidedEdgeBits.size() < BitArrayBytes(m.edgeCount))
        return "collided-edge bits shorter than the edges";
    for (uint32_t v = 0; v < m.vertexCount; ++v) {
        const Vertex p = m.vertices[v];
        // The comparisons are negated as a whole so that a NaN coordinate, for which every <= is
        // false, is reported too. The extra 0.001 leaves room for rounding.
        if (!(std::fabs(p.x) <= 1.001f && std::fabs(p.y) <= 1.001f && std::fabs(p.z) <= 1.001f))
            return "vertex " + std::to_string(v) + " outside the unit box";
    }
    return {};
}

// Two unit cubes, the second moved by (0.5, 0.3, 0.4) into the first.
void MakeOverlappingCubes(Mesh& mesh)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    const Face cube[12] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                           {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (Vec3 offset : {Vec3{0, 0, 0}, Vec3{0.5f, 0.3f, 0.4f}}) {
        // Corner indices are relative to a cube, so the second cube's are shifted by the 8
        // vertices already in the list: {0, 2, 1} becomes {8, 10, 9}.
        const uint32_t base = uint32_t(v.size());
        // The three low bits of i are the x, y and z of the corner: i = 5 gives (1, 0, 1).
        for (int i = 0; i < 8; ++i)
            v.push_back(Vec3{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)} + offset);
        for (const Face& c : cube)
            f.push_back({c.a + base, c.b + base, c.c + base});
    }
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
}

class CollideActionsTest : public testing::Test {
protected:
    void SetUp() override { app = Startup(platform, {}); }

    // Declared before the App so that it is destroyed after it, as members go in reverse order.
    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

TEST_F(CollideActionsTest, MarkingShowsTheCollidedEdgesUntilSwitchedOffOrTheObjectChanges)
{
    MakeOverlappingCubes(app->mesh);
    // Choosing this command toggles it: this first choice switches the marking on, the next one
    // off.
    ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);
    ASSERT_TRUE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
    ASSERT_EQ(app->mesh.collidedEdgeBits.size(), BitArrayBytes(app->mesh.edgeCount));
    const size_t marked = CountSetBits(app->mesh.collidedEdgeBits.data(), app->mesh.edgeCount);
    EXPECT_GT(marked, 0u);
    // The count field holds one less than the number of set bits: with 20 marked edges it is 19.
    // The check for at least one mark goes with this, since marked - 1 would wrap at zero.
    EXPECT_EQ(app->mesh.collidedEdgeCount, marked - 1);
    RunFrame(*app);

    ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);  // off
    EXPECT_TRUE(app->mesh.collidedEdgeBits.empty());

    // Splitting the pierced faces changes the object: the marks go with the old one.
    ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);
    const uint32_t faces = app->mesh.faceCount, vertices = app->mesh.vertexCount;
    ChooseAndDispatch(*app, cmd::kTesselateEdgeIntersection);
    EXPECT_GT(app->mesh.vertexCount, vertices);
    // The net gain is two faces for a vertex, so 5 new vertices must come with 10 more faces.
    EXPECT_EQ(app->mesh.faceCount - faces, 2 * (app->mesh.vertexCount - vertices))
        << "each new vertex replaces one face by three";
    EXPECT_FALSE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
    EXPECT_TRUE(app->mesh.collidedEdgeBits.empty());
    EXPECT_EQ(MeshFault(app->mesh), "");
}

TEST_F(CollideActionsTest, SmoothingMovesVerticesAndDropsTheAnalyses)
{
    for (int command : {cmd::kSmoothInsideEdges, cmd::kSmoothInsideEdges2}) {
        SCOPED_TRACE(command);
        // The cubes are built anew for each command, so the second one does not start from
        // vertices the first has already moved.
        MakeOverlappingCubes(app->mesh);
        ChooseAndDispatch(*app, cmd::kMarkIntersectedEdges);
        ASSERT_FALSE(app->mesh.collidedEdgeBits.empty());
        // A copy, since the command changes the mesh's own vertices. It is cut at the vertex count
        // because the array may be longer.
        const std::vector<Vertex> before(app->mesh.vertices.data(),
                                         app->mesh.vertices.data() + app->mesh.vertexCount);
        ChooseAndDispatch(*app, command);
        // The coordinates are compared exactly, so a single vertex that moved by any amount is
        // enough.
        EXPECT_FALSE(
            std::equal(before.begin(), before.end(), app->mesh.vertices.data(),
                       [](Vertex a, Vertex b) { return a.x == b.x && a.y == b.y && a.z == b.z; }));
        EXPECT_TRUE(app->mesh.collidedEdgeBits.empty());
        EXPECT_FALSE(IsCommandOn<cmd::kMarkIntersectedEdges>(app->commands));
        EXPECT_EQ(MeshFault(app->mesh), "");
    }
}

TEST_F(CollideActionsTest, TheOctalTreeIsCountedWhenSwitchedOnAndDrawnEachFrame)
{
    MakeOverlappingCubes(app->mesh);
    ChooseAndDispatch(*app, cmd::kShowOctalTree);
    ASSERT_TRUE(IsCommandOn<cmd::kShowOctalTree>(app->commands));
    // The counts must add up to the number of faces. A face left out, or one counted twice, would
    // shift the sum.
    EXPECT_EQ(std::accumulate(app->octalCounts.begin(), app->octalCounts.end(), 0u),
              app->mesh.faceCount);
    RunFrame(*app);
    const ViewBuffers& view = app->buffers.view;
    // Pixels lie row by row: in a view 800 wide with its centre at (400, 300) the index is 300 *
    // 800 + 400 = 240400.
    const size_t centre =
        size_t(app->view.centreY) * size_t(view.width) + size_t(app->view.centreX);
    EXPECT_EQ(view.color[centre], 0xFFFFFFFFu) << "the origin is marked white";
}

// Every command on every test mesh, an empty object and one face: no crash, and a mesh the
// rest of the program accepts.
TEST_F(CollideActionsTest, EveryCommandLeavesAUsableMeshOnEveryObject)
{
    namespace fs = std::filesystem;
    // These two names are no paths: the loop below builds their objects in code.
    std::vector<std::string> objects{"<empty>", "<one face>"};
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(VESKARO_DATA_DIR) / "meshes"))
        if (entry.is_regular_file())
            objects.push_back(entry.path().string());
    // Directory iteration has no fixed order, so the paths are sorted to make runs comparable. The
    // two built objects stay in front.
    std::sort(objects.begin() + 2, objects.end());
    // The commands run in a row, each on the object the previous one left. The marking comes twice
    // because smoothing and splitting drop it, so the last entry tries it on the changed object
    // with the octal tree chosen.
    const int commands[] = {cmd::kMarkIntersectedEdges, cmd::kSmoothInsideEdges,
                            cmd::kSmoothInsideEdges2,   cmd::kTesselateEdgeIntersection,
                            cmd::kShowOctalTree,        cmd::kMarkIntersectedEdges};
    NullProgress progress;
    for (const std::string& object : objects) {
        SCOPED_TRACE(object);
        Mesh& mesh = app->mesh;
        if (object == "<empty>") {
            // The arrays and the counts are cleared together: counts left standing over released
            // arrays would be the first fault MeshFault looks for.
            ReleaseMeshArrays(mesh, MeshArraySet::kAll);
            mesh.vertexCount = mesh.faceCount = mesh.edgeCount = 0;
        } else if (object == "<one face>") {
            const Vertex v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            const Face f[] = {{0, 1, 2}};
            ReplaceMesh(mesh, v, f, progress);
        } else if (!LoadObjectFile(mesh, object, progress).Ok()) {
            continue;  // the files that no reader accepts are the loaders' tests
        }
        for (int command : commands) {
            SCOPED_TRACE(command);
            ChooseAndDispatch(*app, command);
            // An ASSERT, so the test ends at the first bad mesh instead of running further
            // commands on it.
            ASSERT_EQ(MeshFault(mesh), "");
        }
        RunFrame(*app);
        // One App serves all the objects, and a command left on would be switched off, not on, by
        // its next choice. Only those with a nonzero state are chosen here, since choosing one
        // that is off would switch it on.
        for (int command : {cmd::kShowOctalTree, cmd::kMarkIntersectedEdges})
            if (app->commands[command] != 0)
                ChooseAndDispatch(*app, command);  // back to "off"
    }
}

}  // namespace
