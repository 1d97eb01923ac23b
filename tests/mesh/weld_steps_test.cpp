/*
 * Checks two stages of vertex welding on random input. MarkEligibleVertices fills the excluded
 * bits of a WeldState and returns a count, and BuildWeldGrid then needs both, so the calls keep
 * that order. The grid is walked from cells to runs to items and compared with grids built by
 * several workers. ApplyWelds is held against a slow model that welds one vertex after another.
 */
#include "mesh/weld_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/bits.h"
#include "base/random.h"
#include "mesh/mesh.h"
#include "mesh_fixtures.h"

namespace {

TEST(WeldSteps, TheGridHoldsEachEligibleVertexOnceInItsCellAndBandSortedByNormal)
{
    // Points over a 100 x 100 window and some outside it or with a NaN normal.
    Random random;
    std::vector<Vec3> positions, normals;
    for (int i = 0; i < 2000; ++i) {
        positions.push_back(
            {float(RandomRange(random, -20, 120)), float(RandomRange(random, -20, 120)), 0});
        normals.push_back({float(RandomRange(random, -100, 100)) / 100.0f, 0,
                           float(RandomRange(random, -100, 100)) / 100.0f});
    }
    // Only y is NaN: the x that orders the items stays finite, so the ordering checks below would
    // not catch this vertex if it got in.
    normals[7].y = std::nanf("");
    const uint32_t n = uint32_t(positions.size());
    const WeldWindow window{100, 100, 0, 0};  // corners in either order
    WeldState state;
    const uint32_t eligible =
        MarkEligibleVertices(state, positions.data(), normals.data(), n, window);
    EXPECT_TRUE(TestBit(state.excluded.data(), 7)) << "a NaN normal is never a partner";
    BuildWeldGrid(state, positions.data(), normals.data(), n, eligible, window, 3.0f, 0.1f, 1);
    // The cell side may come out larger than the 3 asked for, but not smaller.
    ASSERT_GE(state.cell, 3.0f);

    std::vector<int> seen(n, 0);
    for (uint32_t cell = 0; cell < state.columns * state.rows; ++cell) {
        // An empty cell has equal bounds here and is passed over; the last cell reads one entry
        // past the cell count.
        for (uint32_t u = state.cellRuns[cell]; u < state.cellRuns[cell + 1]; ++u) {
            const WeldRun& run = state.runs[u];
            if (u > state.cellRuns[cell]) {
                EXPECT_LT(state.runs[u - 1].band, run.band) << "bands ascend within a cell";
                EXPECT_EQ(state.runs[u - 1].end, run.start) << "a cell's runs are contiguous";
            }
            for (uint32_t k = run.start; k < run.end; ++k) {
                const WeldItem& item = state.items[k];
                // Counting rather than marking makes a vertex stored twice show up as 2.
                ++seen[item.vertex];
                EXPECT_EQ(item.Band(), run.band);
                EXPECT_EQ(state.Row(item.p.y) * state.columns + state.Column(item.p.x), cell);
                if (k > run.start) {
                    EXPECT_LE(normals[state.items[k - 1].vertex].x, normals[item.vertex].x);
                    EXPECT_LE(state.keys[k - 1], state.keys[k]) << "keys keep the order of x";
                }
            }
        }
    }
    uint32_t total = 0;
    for (uint32_t v = 0; v < n; ++v) {
        const Vec3 p = positions[v];
        // The window is half open: a coordinate of 0 is in, one of 100 is out.
        const bool inside = p.x >= 0 && p.x < 100 && p.y >= 0 && p.y < 100 && v != 7;
        EXPECT_EQ(seen[v], inside ? 1 : 0) << v;
        total += uint32_t(seen[v]);
    }
    EXPECT_EQ(total, eligible);

    // Workers sharing the build give the same grid, item for item.
    for (int32_t workers : {2, 3, 7}) {
        WeldState shared;
        MarkEligibleVertices(shared, positions.data(), normals.data(), n, window);
        BuildWeldGrid(shared, positions.data(), normals.data(), n, eligible, window, 3.0f, 0.1f,
                      workers);
        // Stops the test on a mismatch, because the loop below indexes both run lists by one size.
        ASSERT_EQ(shared.runs.size(), state.runs.size()) << workers;
        for (size_t u = 0; u < state.runs.size(); ++u) {
            EXPECT_EQ(shared.runs[u].start, state.runs[u].start);
            EXPECT_EQ(shared.runs[u].end, state.runs[u].end);
        }
        // Comparing vertex numbers, not normals, means items with equal x must also come out in
        // the same order.
        for (uint32_t k = 0; k < eligible; ++k)
            ASSERT_EQ(shared.items[k].vertex, state.items[k].vertex) << workers << " " << k;
    }
}

// ApplyWelds against welding one partner at a time, each rewriting the faces that had it as
// a corner to begin with: welders welded later themselves, faces holding a welder and its
// partner, repeated corners and a corner out of range.
TEST(WeldSteps, ApplyingTheWeldsAtOnceEqualsWeldingInTurn)
{
    Random random;
    for (int round = 0; round < 20; ++round) {
        const uint32_t n = 40;
        MeshData data;
        data.vertices.resize(n);
        for (int f = 0; f < 120; ++f)
            data.faces.push_back({uint32_t(RandomRange(random, 0, n - 1)),
                                  uint32_t(RandomRange(random, 0, n - 1)),
                                  uint32_t(RandomRange(random, 0, n - 1))});
        data.faces.push_back({0, 1, n + 5});  // out of range: left as it is
        Mesh mesh;
        Install(mesh, data);
        // A welder may itself be welded, or be the vertex itself, which changes nothing.
        std::vector<uint32_t> welder(n, kNoWelder);
        for (uint32_t v = 0; v < n; ++v)
            if (RandomRange(random, 0, 2) == 0)
                welder[v] = uint32_t(RandomRange(random, 0, n - 1));
        // Welding in turn: by welder, then by partner.
        std::vector<Face> expected(mesh.faces.data(), mesh.faces.data() + mesh.faceCount);
        // Kept unchanged, since the loop below picks faces by their first corners while expected
        // is being rewritten.
        const std::vector<Face> original = expected;
        std::vector<uint32_t> order;
        for (uint32_t v = 0; v < n; ++v)
            if (welder[v] != kNoWelder)
                order.push_back(v);
        // The order decides the result. With 5 welded to 3 and 3 to 9, vertex 5 goes first: face
        // {5, 3, 7} becomes {3, 3, 7}, then {9, 9, 7}. With 3 welded to 1 instead, 3 goes first
        // and the face ends as {3, 1, 7}.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return welder[a] != welder[b] ? welder[a] < welder[b] : a < b;
        });
        for (uint32_t j : order)
            for (size_t f = 0; f < expected.size(); ++f) {
                const Face o = original[f];
                // Tests the original corners: with 5 welded to 3 and 3 to 9, face {5, 6, 7} stops
                // at {3, 6, 7}, because it did not hold 3 to begin with.
                if (o.a >= n || o.b >= n || o.c >= n || (o.a != j && o.b != j && o.c != j))
                    continue;
                Face& e = expected[f];
                for (uint32_t* corner : {&e.a, &e.b, &e.c})
                    if (*corner == j)
                        *corner = welder[j];
            }
        // ApplyWelds rewrites the faces in place, so each worker count starts from a newly
        // installed mesh.
        for (int32_t workers : {1, 3}) {
            Mesh welded;
            Install(welded, data);
            ApplyWelds(welded, welder.data(), workers);
            for (uint32_t f = 0; f < welded.faceCount; ++f) {
                const Face w = welded.faces[f], e = expected[f];
                ASSERT_TRUE(w.a == e.a && w.b == e.b && w.c == e.c)
                    << "round " << round << " face " << f << " workers " << workers;
            }
        }
    }
}

}  // namespace
