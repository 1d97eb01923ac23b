#include "mesh/edges.h"

#include <gtest/gtest.h>

#include "base/bits.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh_fixtures.h"

namespace {
struct EdgeTable {
    uint32_t edgeCount;
    uint32_t borderCount;
};

EdgeTable Rebuilt(Mesh& mesh, const MeshData& data)
{
    NullProgress progress;
    Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return {mesh.edgeCount, uint32_t(CountSetBits(mesh.borderEdgeBits.data(), mesh.edgeCount))};
}
}  // namespace

TEST(BuildEdges, CountsUniqueEdgesAndBorders)
{
    MeshData fan{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                 {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}};
    // Vertex 3 lies on edge 0-1 but is no corner of face 0: the long edge stays.
    MeshData tJunction{{{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {1, 0, 0}, {1, -1, 0}},
                       {{0, 1, 2}, {0, 3, 4}, {3, 1, 4}}};
    MeshData collinear{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};
    struct Case {
        const char* name;
        MeshData data;
        EdgeTable expected;
    };
    const Case cases[] = {
        {"single triangle: three border edges",
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}},
         {3, 3}},
        {"closed cube: 3F/2 edges, none on a border", Cube(), {18, 0}},
        {"closed tetrahedron", Tetrahedron(), {6, 0}},
        {"edge of three faces kept once, not a border", fan, {7, 6}},
        {"t-junction keeps the long edge", tJunction, {8, 7}},
        {"collinear face stays in the table", collinear, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        const EdgeTable t = Rebuilt(mesh, c.data);
        EXPECT_EQ(t.edgeCount, c.expected.edgeCount);
        EXPECT_EQ(t.borderCount, c.expected.borderCount);
        for (uint32_t i = 0; i < mesh.edgeCount; ++i)
            EXPECT_LT(mesh.edges[i].a, mesh.edges[i].b);
    }
}

TEST(BuildEdges, GroupsByChunkAndListsTheChunkZeroFaceEdgesTwice)
{
    Mesh mesh;
    Rebuilt(mesh, TwoCubes());
    ASSERT_EQ(mesh.chunkCount, 2u);
    // Chunk 0 holds the single face reached last; its edges shared with the second cube
    // appear once there and once in chunk 2, each time as a border.
    const ChunkEdgeRange* r = mesh.chunkEdgeRanges.data();
    EXPECT_EQ(r[0].edgeCount, 3u);
    EXPECT_EQ(r[1].edgeCount, 18u);
    EXPECT_EQ(r[0].firstEdge, 0u);
    EXPECT_EQ(r[1].firstEdge, 3u);
    EXPECT_EQ(r[2].firstEdge, 21u);
    EXPECT_EQ(mesh.edgeCount, 3u + 18u + r[2].edgeCount);
    EXPECT_EQ(r[2].edgeCount, 18u);  // the 11 faces still reach all 18 edges of the cube
    uint32_t borders = 0;
    for (uint32_t i = 0; i < 3; ++i)
        borders += TestBit(mesh.borderEdgeBits.data(), i);
    EXPECT_EQ(borders, 3u);
    EXPECT_EQ(CountSetBits(mesh.borderEdgeBits.data(), mesh.edgeCount), 6u);
    // Inside each chunk the edges are sorted by (first, second).
    for (uint32_t k = 0; k <= 2; ++k)
        for (uint32_t i = r[k].firstEdge + 1; i < r[k].firstEdge + r[k].edgeCount; ++i) {
            const Edge p = mesh.edges[i - 1], q = mesh.edges[i];
            EXPECT_TRUE(p.a < q.a || (p.a == q.a && p.b < q.b));
        }
}
