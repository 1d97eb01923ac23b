// The octal tree's markers: their colours by count and their clipping at the view's edges.
#include "render/octal_tree_overlay.h"

#include <gtest/gtest.h>

#include "render/view_buffers.h"
#include "render/view_state.h"

namespace {

// A view where the markers lie apart: x' = 64 x + 12 z, y' = 32 y.
ViewState SpreadView(int32_t centreX, int32_t centreY)
{
    ViewState view;
    view.centreX = centreX;
    view.centreY = centreY;
    view.scaledViewMatrix = {{64, 0, 0, 0, 32, 0, 12, 0, 1}};  // row vector times matrix
    return view;
}

TEST(OctalTreeOverlay, MoreFacesClearMoreLowBitsUpToTheFourthByte)
{
    ViewBuffers buffers;
    ResizeViewBuffers(buffers, 128, 128);
    std::fill(buffers.color.begin(), buffers.color.end(), 0u);
    OctalCounts counts{};
    counts[1] = 0;
    counts[2] = 8;
    counts[3] = 1000;  // a shift by 1000 would be undefined: clamped at 24
    DrawOctalTree(buffers, SpreadView(80, 40), counts);
    // Nodes 1..3 sit at y = z = -1 and x = -1, -0.5, 0: columns 4, 36, 68 from row 8.
    struct Case {
        int32_t left;
        uint32_t colour;
    };
    for (const Case& c : {Case{4, 0xFFFFFFFFu}, Case{36, 0xFFFFFF00u}, Case{68, 0xFF000000u}}) {
        SCOPED_TRACE(c.left);
        for (int32_t row = 8; row < 16; ++row)
            for (int32_t column = c.left; column < c.left + 4; ++column)
                EXPECT_EQ(buffers.color[size_t(row) * 128 + column], c.colour);
        EXPECT_EQ(buffers.color[size_t(16) * 128 + c.left], 0u) << "8 rows, no more";
        EXPECT_EQ(buffers.color[size_t(8) * 128 + c.left + 4], 0u) << "4 columns, no more";
    }
    EXPECT_EQ(buffers.color[size_t(40) * 128 + 80], 0xFFFFFFFFu) << "the origin is marked";
}

TEST(OctalTreeOverlay, MarkersNearTheBottomAndRightStayInsideTheView)
{
    // The origin mark and many markers land within 8 rows of the bottom and 4 columns of the
    // right edge; the bytes behind the colour buffer must stay untouched.
    ViewBuffers buffers;
    ResizeViewBuffers(buffers, 16, 8);
    std::fill(buffers.color.begin(), buffers.color.end(), 0u);
    const uint32_t* behind = buffers.color.data() + buffers.color.size();
    OctalCounts counts{};
    DrawOctalTree(buffers, SpreadView(14, 7), counts);
    EXPECT_EQ(buffers.color[7 * 16 + 15], 0xFFFFFFFFu);
    EXPECT_EQ(buffers.color[7 * 16 + 13], 0u) << "left of the origin mark";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(behind[i], 0u);
}

}  // namespace
