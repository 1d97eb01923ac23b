#include "render/tessellation_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/view_buffers.h"

namespace {

struct AreaView {
    ViewBuffers buffers;
    explicit AreaView(int32_t width = 64, int32_t height = 48)
    {
        ResizeViewBuffers(buffers, width, height);
    }
    void Clear() { std::fill(buffers.color.begin(), buffers.color.end(), 0u); }
    uint32_t At(int32_t x, int32_t y) const { return buffers.color[size_t(y * buffers.width + x)]; }
    size_t Count(uint32_t colour) const
    {
        return size_t(std::count(buffers.color.begin(),
                                 buffers.color.begin() + buffers.width * buffers.height, colour));
    }
};

TEST(TessellationArea, OutlineAndHandlesAlsoForCrossedCorners)
{
    // The same rectangle given corner-first, crossed on both axes, and crossed on one.
    const float areas[][4] = {{10, 12, 40, 30}, {40, 30, 10, 12}, {40, 12, 10, 30}};
    std::vector<uint32_t> first;
    for (const auto& area : areas) {
        SCOPED_TRACE(testing::Message() << area[0] << " " << area[1]);
        AreaView v;
        DrawTessellationArea(v.buffers, area);
        // The whole outline: every pixel of its four sides not under a handle is green.
        for (int32_t x = 10; x <= 40; ++x)
            for (int32_t y : {12, 30}) {
                const uint32_t c = v.At(x, y);
                ASSERT_TRUE(c == kTessellationOutline || c == kTessellationHandle) << x << "," << y;
            }
        for (int32_t y = 12; y <= 30; ++y)
            for (int32_t x : {10, 40})
                ASSERT_TRUE(v.At(x, y) == kTessellationOutline ||
                            v.At(x, y) == kTessellationHandle);
        EXPECT_EQ(v.At(25, 20), 0u) << "inside stays";
        // Two 6 x 6 handles, each from (x - 3, y - 3) to (x + 2, y + 2) of its corner.
        EXPECT_EQ(v.Count(kTessellationHandle), 72u);
        const int32_t hx0 = int32_t(area[0]), hy0 = int32_t(area[1]);
        EXPECT_EQ(TessellationHandleAt(v.buffers, hx0 - 3, hy0 - 3), 2);
        EXPECT_EQ(TessellationHandleAt(v.buffers, hx0 + 2, hy0 + 2), 2);
        EXPECT_EQ(TessellationHandleAt(v.buffers, hx0 + 3, hy0), 0);
        EXPECT_EQ(TessellationHandleAt(v.buffers, int32_t(area[2]), int32_t(area[3])), 1);
        if (first.empty()) {
            first.assign(v.buffers.color.begin(), v.buffers.color.begin() + 64 * 48);
        } else if (area[0] > area[2] && area[1] > area[3]) {
            // Fully crossed: the same picture (the handles sit on the same two pixels).
            EXPECT_TRUE(std::equal(first.begin(), first.end(), v.buffers.color.begin()));
        }
    }
}

TEST(TessellationArea, HandlesNearTheBorderAreNotDrawnAndOldMarksGo)
{
    AreaView v;
    const float inside[4] = {10, 10, 50, 40};
    DrawTessellationArea(v.buffers, inside);
    EXPECT_EQ(TessellationHandleAt(v.buffers, 50, 40), 1);
    // x = 5 is too near the left border, y = 44 = H - 4 too near the bottom: no handles, and
    // the handles of the last drawing are gone.
    const float border[4] = {5, 20, 30, 44};
    v.Clear();
    DrawTessellationArea(v.buffers, border);
    EXPECT_EQ(v.Count(kTessellationHandle), 0u);
    EXPECT_EQ(TessellationHandleAt(v.buffers, 50, 40), 0);
    EXPECT_EQ(TessellationHandleAt(v.buffers, 10, 10), 0);
    // Far outside the view: the visible parts only, nothing written outside.
    const float huge[4] = {-1.0e9f, -5, 1.0e9f, 1.0e30f};
    v.Clear();
    DrawTessellationArea(v.buffers, huge);
    EXPECT_EQ(v.Count(kTessellationHandle), 0u);
    EXPECT_EQ(TessellationHandleAt(v.buffers, -1, 0), 0);
    EXPECT_EQ(TessellationHandleAt(v.buffers, 64, 0), 0);
}

TEST(TessellationArea, MovingACornerStaysWithinTheEditLimit)
{
    float area[4] = {7, 7, 57, 41};
    MoveTessellationCorner(area, 2, 20, 25, 58, 42);
    EXPECT_EQ(area[0], 20.0f);
    EXPECT_EQ(area[1], 25.0f);
    MoveTessellationCorner(area, 1, 100, -3, 58, 42);
    EXPECT_EQ(area[2], 58.0f);
    EXPECT_EQ(area[3], 6.0f);
    MoveTessellationCorner(area, 0, 30, 30, 58, 42);  // no corner in hand
    MoveTessellationCorner(area, 3, 30, 30, 58, 42);
    EXPECT_EQ(area[0], 20.0f);
    EXPECT_EQ(area[2], 58.0f);
}

}  // namespace
