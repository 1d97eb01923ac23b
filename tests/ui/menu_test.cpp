#include "ui/menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LayoutMenu, NaturalRowsOfTheItems)
{
    Menu menu;
    LayoutMenu(menu);
    EXPECT_EQ(menu.items[0].y0, 2);
    EXPECT_EQ(menu.items[0].y1, 20);
    EXPECT_EQ(menu.items[0].command, cmd::kRotaryAxle);
    // The 23rd item ("display RP bumps") starts at row 442; the last ("make spheres
    // animation") ends at row 2026: headings, label lines and value lines all add up.
    EXPECT_EQ(menu.items[22].command, cmd::kDisplayRpBumps);
    EXPECT_EQ(menu.items[22].y0, 442);
    EXPECT_EQ(menu.items[74].command, cmd::kSpheresAnimation);
    EXPECT_EQ(menu.items[74].y1, 2026);
    for (const MenuItem& item : menu.items) {
        EXPECT_EQ(item.x0, 2);
        EXPECT_EQ(item.x1, 210);
    }
}

TEST(HitMenuItem, FindsOnlyAShownItemUnderThePoint)
{
    Menu menu;
    LayoutMenu(menu);
    // An item area of 500 rows: item 22 starts at row 442 and ends at 464 (shown); the
    // items below reach past row 500 and are not drawn.
    struct Case {
        const char* name;
        int32_t x, y;
        int index;
    };
    const Case cases[] = {
        {"top-left corner belongs to the item", 2, 2, 0},
        {"bottom row belongs to the next gap", 100, 20, -1},
        {"right edge is outside", 210, 10, -1},
        {"second item", 100, 22, 1},
        {"left of the frames", 1, 10, -1},
        {"last shown item", 100, 450, 22},
        {"an item below the item area is never drawn", 100, 600, -1},
        {"the last item, far below", 100, 2020, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitMenuItem(menu, c.x, c.y, 400, 500), c.index);
    }
    // Scrolled up by 500 rows, the first items are above the area and cannot be hit.
    ScrollMenu(menu, -500);
    EXPECT_EQ(HitMenuItem(menu, 100, 2 - 500, 400, 500), -1);
}

struct Panel {
    int32_t width = 400, height = 500;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(400 * 500));
    Bitmap32 Bitmap() { return {pixels.data(), width, height}; }
    uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

TEST(DrawMenu, DrawsOnlyItemsWhollyInsideTheItemArea)
{
    Menu menu;
    LayoutMenu(menu);
    CommandTable commands;
    Panel panel;
    // Item area 450 rows: items 0..21 fit; item 22 (442..460) sticks out and is not drawn.
    DrawMenu(panel.Bitmap(), 450, menu, commands, kNarrowCell, true);
    EXPECT_EQ(panel.At(2, 2), kFrameColour);
    EXPECT_EQ(panel.At(210, 20), kFrameColour);
    EXPECT_EQ(panel.At(2, 442), 0u);
    for (int y = 450; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            ASSERT_EQ(panel.At(x, y), 0u) << "nothing below the item area";
    // The value of "rotary axle" ("y") is drawn right of its frame.
    bool valueInk = false;
    for (int y = 2; y < 18; ++y)
        for (int x = 213; x < 221; ++x)
            valueInk |= panel.At(x, y) == kTextColour;
    EXPECT_TRUE(valueInk);

    // Scrolled up by 10 rows, the first item sticks out at the top and is not drawn; the
    // second one is.
    ScrollMenu(menu, -10);
    DrawMenu(panel.Bitmap(), 450, menu, commands, kNarrowCell, true);
    EXPECT_EQ(panel.At(2, 5), 0u);
    EXPECT_EQ(panel.At(2, 12), kFrameColour);
}

TEST(ScrollMenuWithinLimits, StopsAtBothEnds)
{
    Menu menu;
    LayoutMenu(menu);
    EXPECT_FALSE(ScrollMenuWithinLimits(menu, 60, 450)) << "the first item is already at the top";
    int steps = 0;
    while (ScrollMenuWithinLimits(menu, -60, 450))
        ++steps;
    EXPECT_GT(steps, 0);
    // Stopped once the last item's top rose above the area's bottom less 10 rows.
    EXPECT_LT(menu.items.back().y0, 450 - 10);
    EXPECT_GE(menu.items.back().y0 + 60, 450 - 10);
    EXPECT_TRUE(ScrollMenuWithinLimits(menu, 60, 450));
}

TEST(PressMenuItem, InnerFrameMarksThePressedItemUntilRelease)
{
    Menu menu;
    LayoutMenu(menu);
    Panel panel;
    PressMenuItem(menu, 1, panel.Bitmap());
    EXPECT_EQ(PressedMenuItem(menu), 1);
    const MenuItem& item = menu.items[1];
    EXPECT_EQ(panel.At(item.x0 + 2, item.y0 + 3), kFrameColour);
    EXPECT_EQ(panel.At(item.x1 - 2, item.y1 - 2), kFrameColour);
    ReleaseMenuItems(menu);
    EXPECT_EQ(PressedMenuItem(menu), -1);
}

}  // namespace
