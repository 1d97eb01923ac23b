/*
 * Checks the window geometry for fixed screen sizes, then the buffers sized from it. ComputeLayout
 * cuts frame and view, LayoutPanel places the menu items and may widen the panel, and
 * AllocateFrameBuffers takes its view size from the finished Layout. The tests share no state:
 * each builds its own Layout, and a Menu where items are placed.
 */
#include "shell/layout.h"

#include <gtest/gtest.h>

#include "ui/menu.h"

namespace {

// Start-up's layout: the view is cut with a 400-pixel panel, then again when the panel
// grew for a tall view.
Layout StartLayout(int32_t w, int32_t h, Menu& menu)
{
    Layout layout;
    ComputeLayout(layout, w, h);
    // The grown panel width travels inside the same Layout: at 2560 the first cut leaves 2560 -
    // 400 = 2160, the second 2560 - 600 = 1960.
    if (LayoutPanel(layout, menu))
        ComputeLayout(layout, w, h);
    return layout;
}

TEST(Layout, ScreenSizesGiveTheDescribedFigures)
{
    struct Case {
        const char* name;
        int32_t w, h;
        uint16_t frameWidth, viewWidth, viewHeight, panelWidth;
        int32_t itemAreaHeight;
        uint16_t cellWidth, glyphHeight;
        int32_t item23Top;
    };
    // For 1366 x 768 the frame becomes 1364 wide; 1364 - 400 = 964 drops to the multiple of 8,
    // 960, and 768 - 72 gives 696.
    const Case cases[] = {
        {"1920 x 1080: natural items", 1920, 1080, 1920, 1520, 1008, 400, 450, 8, 16, 442},
        {"1366 x 768: items scaled by 0.65", 1366, 768, 1364, 960, 696, 400, 295, 8, 10, 287},
        {"2560 x 1440: wide panel, scale 1.5 and 21/20", 2560, 1440, 2560, 1960, 1368, 600, 836, 12,
         17, 464},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        const Layout l = StartLayout(c.w, c.h, menu);
        EXPECT_EQ(l.frameWidth, c.frameWidth);
        EXPECT_EQ(l.viewWidth, c.viewWidth);
        EXPECT_EQ(l.viewHeight, c.viewHeight);
        EXPECT_EQ(l.panelWidth, c.panelWidth);
        EXPECT_EQ(l.itemAreaHeight, c.itemAreaHeight);
        EXPECT_EQ(l.statisticsTop, c.itemAreaHeight);
        EXPECT_EQ(l.controlTop, c.itemAreaHeight + 140);
        EXPECT_EQ(l.fontCell.width, c.cellWidth);
        EXPECT_EQ(l.fontCell.glyphHeight, c.glyphHeight);
        EXPECT_EQ(menu.items[22].y0, c.item23Top);
        EXPECT_EQ(l.viewCentre[0], c.viewWidth / 2);
        EXPECT_EQ(l.viewCentre[1], c.viewHeight / 2);
        EXPECT_EQ(l.viewWidth % 8, 0);
        EXPECT_EQ(l.viewHeight % 8, 0);
    }
}

TEST(Layout, TallViewsFillTheFrameWidthAndUseTheTallHandleSet)
{
    Menu menu;
    const Layout l = StartLayout(2560, 1440, menu);
    EXPECT_EQ(l.viewWidth + l.panelWidth, 2560);
    EXPECT_EQ(l.fontCell.repeatMask, 0x0B6D);
    EXPECT_EQ(l.editSliderRest, kEditSliderRestTall);
    EXPECT_EQ(menu.items[0].x0, 3);
    EXPECT_EQ(menu.items[0].x1, 315);
}

TEST(Layout, ComputeLayoutResetsTheEditLimitsAndTessellationArea)
{
    Layout l;
    ComputeLayout(l, 1920, 1080);
    // A stale value, so the 7 expected below can only come from the second call.
    l.tessellationArea[0] = 99;
    ComputeLayout(l, 1027, 601);  // rounded down to 1024 x 600
    EXPECT_EQ(l.frameWidth, 1024);
    EXPECT_EQ(l.frameHeight, 600);
    EXPECT_EQ(l.viewWidth, 624);
    EXPECT_EQ(l.viewHeight, 528);
    // Edit limits lie 6 pixels inside the view (624 - 6), the area's far corner 7 (624 - 7).
    EXPECT_EQ(l.editLimit[0], 618);
    EXPECT_EQ(l.editLimit[1], 522);
    EXPECT_FLOAT_EQ(l.tessellationArea[0], 7);
    EXPECT_FLOAT_EQ(l.tessellationArea[2], 617);
    EXPECT_FLOAT_EQ(l.tessellationArea[3], 521);
}

TEST(FrameBuffers, ViewBuffersFollowTheLayout)
{
    Layout l;
    ComputeLayout(l, 640, 440);
    FrameBuffers b;
    AllocateFrameBuffers(b, l);
    const size_t pixels = size_t(l.viewWidth) * l.viewHeight;
    EXPECT_EQ(b.view.width, l.viewWidth);
    EXPECT_EQ(b.view.height, l.viewHeight);
    // At least, not exactly: the blocks may be larger than the view.
    EXPECT_GE(b.view.color.size(), pixels);
    EXPECT_GE(b.view.pick.size(), pixels);
    EXPECT_EQ(b.view.pick[pixels - 1], 0xFFFFFFFFu);  // "no element" from the start
}

}  // namespace
