#include "render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "render/spans.h"
#include "render/triangle_walk.h"

namespace {

// A span routine that counts in the colour buffer how often each pixel of a 64 x 64 grid
// is handed out, clipped to the region's columns as the quadrant spans clip.
void CountingSpan(const SpanInput& s, const SpanTargets& tg)
{
    const int32_t xl = std::max(s.xl, tg.region.x0), xr = std::min(s.xr, tg.region.x1);
    for (int32_t x = xl; x < xr; ++x)
        ++tg.color[size_t(s.y) * 64 + size_t(x)];
}

using Tri = std::array<ScreenPoint, 3>;

std::vector<uint32_t> Cover(const std::vector<Tri>& tris, const std::vector<ScreenRegion>& regions)
{
    std::vector<uint32_t> counts(64 * 64, 0);
    SpanTargets tg;
    tg.color = counts.data();
    tg.width = 64;
    for (const ScreenRegion& r : regions) {
        tg.region = r;
        for (const Tri& t : tris) {
            TriangleInput in{};
            for (int k = 0; k < 3; ++k)
                in.p[k] = t[size_t(k)];
            RasterizeTriangle(in, CountingSpan, tg, 0);
        }
    }
    return counts;
}

uint32_t Sum(const std::vector<uint32_t>& c, int x0, int y0, int x1, int y1)
{
    uint32_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += c[size_t(y) * 64 + size_t(x)];
    return n;
}

const ScreenRegion kWhole{0, 64, 0, 64};

}  // namespace

TEST(TriangleWalker, MeshesCoverEveryPixelOnce)
{
    struct Case {
        const char* name;
        std::vector<Tri> tris;
        int x0, y0, x1, y1;  // the covered rectangle: columns x0..x1-1, rows y0..y1-1
    };
    const Case cases[] = {
        // The diagonal is shared: its pixels belong to exactly one of the two.
        {"square split on one diagonal",
         {{{{8, 8}, {40, 8}, {40, 40}}}, {{{8, 8}, {40, 40}, {8, 40}}}},
         8,
         8,
         40,
         40},
        {"square split on the other diagonal",
         {{{{8, 8}, {40, 8}, {8, 40}}}, {{{40, 8}, {40, 40}, {8, 40}}}},
         8,
         8,
         40,
         40},
        // Two triangles sharing a horizontal edge: the bottom row of the upper one is not
        // drawn, so the edge row is drawn once, by the lower one.
        {"stacked on a horizontal edge",
         {{{{4, 4}, {30, 4}, {4, 20}}},
          {{{30, 4}, {30, 20}, {4, 20}}},
          {{{4, 20}, {30, 20}, {4, 36}}},
          {{{30, 20}, {30, 36}, {4, 36}}}},
         4,
         4,
         30,
         36},
        // A fan round an inner point: shared edges in every direction, both halves of each
        // triangle (the middle vertex is left of or right of the long edge).
        {"fan around an inner point",
         {{{{10, 10}, {50, 10}, {23, 31}}},
          {{{50, 10}, {50, 50}, {23, 31}}},
          {{{50, 50}, {10, 50}, {23, 31}}},
          {{{10, 50}, {10, 10}, {23, 31}}}},
         10,
         10,
         50,
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> counts = Cover(c.tris, {kWhole});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(counts[size_t(y) * 64 + size_t(x)], inside ? 1u : 0u)
                    << "pixel " << x << ", " << y;
            }
    }
}

TEST(TriangleWalker, HalvesAndDegenerateTriangles)
{
    struct Case {
        const char* name;
        Tri tri;
        uint32_t pixels;
    };
    const Case cases[] = {
        // Right triangles with legs of 10 cover rows 0..9 only: 10 + 9 + ... + 1 pixels when
        // the long row is at the top, 0 + 1 + ... + 9 when it would be the bottom row.
        {"flat top: lower half only", {{{0, 0}, {10, 0}, {0, 10}}}, 55},
        {"flat bottom: upper half only", {{{0, 0}, {10, 10}, {0, 10}}}, 45},
        {"all on one row", {{{0, 5}, {20, 5}, {40, 5}}}, 0},
        {"all on one column", {{{5, 0}, {5, 20}, {5, 40}}}, 0},
        {"one pixel wide", {{{5, 0}, {6, 0}, {6, 1}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sum(Cover({c.tri}, {kWhole}), 0, 0, 64, 64), c.pixels);
    }
}

TEST(TriangleWalker, RegionsSplitWithoutSeamsOrOverlap)
{
    // A triangle crossing both the band border (row 32) and the quadrant border (column 32),
    // its middle vertex exactly on the band border.
    const std::vector<Tri> tris = {{{{3, 2}, {61, 32}, {20, 62}}},
                                   {{{-50, -9}, {90, 30}, {12, 70}}}};
    const std::vector<uint32_t> whole = Cover(tris, {kWhole});
    const std::vector<uint32_t> bands = Cover(tris, {{0, 32, 0, 64}, {32, 64, 0, 64}});
    const std::vector<uint32_t> quadrants =
        Cover(tris, {{0, 32, 0, 32}, {0, 32, 32, 64}, {32, 64, 0, 32}, {32, 64, 32, 64}});
    EXPECT_EQ(bands, whole);
    EXPECT_EQ(quadrants, whole);
    EXPECT_GT(Sum(whole, 0, 0, 64, 64), 0u);
}

TEST(TriangleWalker, DepthWalkerMatchesAttributeWalker)
{
    // FlatSpan over the depth walker must cover exactly the pixels the attribute walker
    // hands out, including clipped vertices beyond the buffer.
    const std::vector<Tri> tris = {{{{3, 2}, {61, 32}, {20, 62}}},
                                   {{{-50, -9}, {90, 30}, {12, 70}}},
                                   {{{40, 0}, {63, 0}, {40, 20}}}};
    for (const Tri& t : tris) {
        std::vector<uint32_t> values(64 * 64, 0);
        std::vector<float> depth(64 * 64, 1000.0f);
        const FlatSpanData data{values.data(), depth.data(), 64, 0, 64};
        const float z[3] = {1, 1, 1};
        RasterizeDepthTriangle(t.data(), z, FlatSpan, 7, &data);
        const std::vector<uint32_t> counts = Cover({t}, {kWhole});
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i] == 7, counts[i] == 1) << "pixel " << i % 64 << ", " << i / 64;
    }
}

TEST(TriangleWalker, ScreenPointsRoundToEvenAndSaturate)
{
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {{2.5f, 2},  {3.5f, 4},     {-2.5f, -2},
                          {2.49f, 2}, {1e9f, 32767}, {-1e9f, -32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ToScreenPoint(c.in, 0).x, c.out);
        EXPECT_EQ(ToScreenPoint(0, c.in).y, c.out);
    }
}

TEST(TriangleWalker, TabledReciprocalsEqualTheDivision)
{
    // Rows and edges take 1 / n from a table: a value that differed from the division in
    // one bit would move texels and depths of every face of that width.
    for (int32_t n = 1; n < raster_detail::kReciprocalCount + 4; ++n) {
        volatile float divisor = float(n);  // divided at run time, as divss rounds
        EXPECT_EQ(raster_detail::Reciprocal(n), 1.0f / divisor) << n;
    }
}
