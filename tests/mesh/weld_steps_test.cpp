#include "mesh/weld_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/bits.h"
#include "base/random.h"

namespace {

TEST(WeldSteps, TheGridHoldsEachEligibleVertexOnceInItsCellSortedByNormal)
{
    // Points over a 100 x 100 window and some outside it or with a NaN normal.
    Random random;
    std::vector<Vec3> positions, normals;
    for (int i = 0; i < 2000; ++i) {
        positions.push_back(
            {float(RandomRange(random, -20, 120)), float(RandomRange(random, -20, 120)), 0});
        normals.push_back({float(RandomRange(random, -100, 100)) / 100.0f, 0, 1});
    }
    normals[7].y = std::nanf("");
    const uint32_t n = uint32_t(positions.size());
    const WeldWindow window{100, 100, 0, 0};  // corners in either order
    WeldState state;
    const uint32_t eligible =
        MarkEligibleVertices(state, positions.data(), normals.data(), n, window);
    EXPECT_TRUE(TestBit(state.excluded.data(), 7)) << "a NaN normal is never a partner";
    BuildWeldGrid(state, positions.data(), normals.data(), n, eligible, window, 3.0f);
    ASSERT_GE(state.cell, 3.0f);

    std::vector<int> seen(n, 0);
    for (uint32_t cell = 0; cell < state.columns * state.rows; ++cell) {
        for (uint32_t k = state.start[cell]; k < state.end[cell]; ++k) {
            const GridItem& item = state.items[k];
            ++seen[item.vertex];
            EXPECT_EQ(state.Row(item.p.y) * state.columns + state.Column(item.p.x), cell);
            if (k > state.start[cell]) {
                EXPECT_LE(state.items[k - 1].key, item.key);
            }
        }
    }
    uint32_t total = 0;
    for (uint32_t v = 0; v < n; ++v) {
        const Vec3 p = positions[v];
        const bool inside = p.x >= 0 && p.x < 100 && p.y >= 0 && p.y < 100 && v != 7;
        EXPECT_EQ(seen[v], inside ? 1 : 0) << v;
        total += uint32_t(seen[v]);
    }
    EXPECT_EQ(total, eligible);
}

}  // namespace
