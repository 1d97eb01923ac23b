// The octal tree's counting: where a face stops and which counter it lands in.
#include "mesh/octal_tree.h"

#include <gtest/gtest.h>

#include <numeric>

#include "mesh/mesh.h"
#include "mesh_fixtures.h"

namespace {

TEST(OctalTree, AFaceStopsWhereItsCornersLeaveOneOctant)
{
    struct Case {
        const char* name;
        Vec3 a, b, c;
        uint32_t node;
    };
    const Case cases[] = {
        {"straddles x = 0: root", {-0.1f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.2f}, {0.1f, 0.3f, 0.3f}, 0},
        {"straddles the depth-1 centre",
         {0.1f, 0.1f, 0.1f},
         {0.9f, 0.2f, 0.2f},
         {0.2f, 0.9f, 0.9f},
         1},
        // Octant 7, then octant 1 (upper x only), then y straddles 0.25.
        {"depth 2 numbered by its second octant",
         {0.6f, 0.1f, 0.1f},
         {0.7f, 0.3f, 0.2f},
         {0.65f, 0.2f, 0.15f},
         2},
        {"small face near the upper corner: three levels",
         {0.9f, 0.9f, 0.9f},
         {0.91f, 0.9f, 0.9f},
         {0.9f, 0.92f, 0.91f},
         1 + 7 + 8 * 7},
        {"small face near the lower corner",
         {-0.9f, -0.9f, -0.9f},
         {-0.91f, -0.9f, -0.9f},
         {-0.9f, -0.92f, -0.91f},
         1},
        // Corners on a dividing plane count as below it: x = 0 stays in the lower half, and
        // at depth 2 y = -0.5 and z = -0.5 stay lower too.
        {"corners on a plane count as below",
         {0.0f, -0.5f, -0.5f},
         {-0.3f, -0.6f, -0.5f},
         {-0.2f, -0.5f, -0.7f},
         1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OctalNodeOf(c.a, c.b, c.c), c.node);
    }
}

TEST(OctalTree, CountsEveryUsableFaceOnce)
{
    MeshData cube = Cube(-0.5f);  // x from -0.5 to 0.5: every face but the x-sides straddles
    for (Vertex& v : cube.vertices)
        v = {v.x, v.y - 0.5f, v.z - 0.5f};
    cube.faces.push_back(kDeletedFace);
    cube.faces.push_back({0, 1, 99});
    Mesh mesh;
    Install(mesh, cube);
    OctalCounts counts;
    counts.fill(7);
    CountOctalTree(counts, mesh);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 12u);
    EXPECT_EQ(counts[0], 12u) << "a cube centred on the origin: every face crosses a plane";

    Mesh empty;
    CountOctalTree(counts, empty);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 0u);
}

}  // namespace
