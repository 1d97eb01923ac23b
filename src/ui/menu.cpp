/*
 * Lays out, draws, scrolls and hit-tests a column of items whose frames are kept in panel pixels
 * and changed in place. LayoutMenu must run first, as the coordinates have no defaults; ScaleMenu
 * and ScrollMenu then work on the current values, so repeated calls add up. DrawMenu and
 * HitMenuItem share one visibility test, so an item that is not drawn cannot be hit. A pressed
 * mark lasts until ReleaseMenuItems or a new layout.
 */
#include "ui/menu.h"

#include <cmath>

namespace {

// A command missing from the menu could never be chosen with the mouse, and one listed twice
// would take two items.
constexpr bool MenuOrderListsEachCommandOnce()
{
    // Indexed by command number, which starts at 1, hence the extra place. The range test below
    // comes before the lookup, so a bad number never reads outside the array.
    bool seen[kCommandCount + 1] = {};
    for (const uint16_t command : kMenuOrder) {
        if (command < 1 || command > kCommandCount || seen[command])
            return false;
        seen[command] = true;
    }
    return true;  // kCommandCount distinct commands in kCommandCount places: all of them
}
static_assert(MenuOrderListsEachCommandOnce(), "the menu must list every command exactly once");

}  // namespace

// A one-line first item without a heading spans y 2 to 20; if the next starts a group, it begins
// at 20 + 2 + 20 = 42.
void LayoutMenu(Menu& menu)
{
    int32_t y = 0;
    for (int i = 0; i < kCommandCount; ++i) {
        MenuItem& item = menu.items[size_t(i)];
        const int command = kMenuOrder[i];
        const uint8_t flags = CommandFlags(command);
        y += 2;
        if (FlagStartsGroup(flags))
            y += 20;  // room for the heading
        // Resets the whole item, so a new layout also drops a pressed mark.
        item = MenuItem{};
        item.x0 = 2;
        item.x1 = 210;
        item.y0 = y;
        item.y1 = y + 18 * (1 + FlagExtraLines(flags));
        item.flags = flags;
        item.command = uint16_t(command);
        item.keys[0] = GetCommandText(command).keys[0];
        item.keys[1] = GetCommandText(command).keys[1];
        y = item.y1;
    }
}

// Each edge is rounded by itself, halves away from zero: 210 x 1.25 = 262.5 becomes 263.
void ScaleMenu(Menu& menu, double scaleX, double scaleY)
{
    for (MenuItem& item : menu.items) {
        item.x0 = int32_t(std::lround(item.x0 * scaleX));
        item.x1 = int32_t(std::lround(item.x1 * scaleX));
        item.y0 = int32_t(std::lround(item.y0 * scaleY));
        item.y1 = int32_t(std::lround(item.y1 * scaleY));
    }
}

bool IsMenuItemShown(const MenuItem& item, int32_t panelWidth, int32_t itemAreaHeight)
{
    // Strict at the right and bottom because DrawRectangle also plots column x1 and row y1.
    return item.x0 >= 0 && item.x1 < panelWidth && item.y0 >= 0 && item.y1 < itemAreaHeight;
}

namespace {

// Draws the lines of a text separated by kLineBreak, one line step apart.
void DrawLines(Bitmap32 target, int32_t x, int32_t y, std::string_view text, int step,
               const FontCell& cell)
{
    // DrawText returns where it stopped. For "ab", a break and "cd" that is 2, so 3 bytes are
    // removed and "cd" is drawn one step lower.
    while (true) {
        const size_t end = DrawText(target, x, y, text, kTextColour, cell);
        if (end >= text.size())
            return;
        text.remove_prefix(end + 1);
        y += step;
    }
}

}  // namespace

void DrawMenu(Bitmap32 panel, int32_t itemAreaHeight, const Menu& menu,
              const CommandTable& commands, const FontCell& cell, bool clear)
{
    // Keeps the fill and the clipped view below within the rows the bitmap has.
    if (itemAreaHeight > panel.height)
        itemAreaHeight = panel.height;
    if (clear)
        FillPixels(panel.pixels, size_t(panel.width) * size_t(itemAreaHeight), 0);
    // Text may not reach below the item area into the statistics.
    const Bitmap32 area{panel.pixels, panel.width, itemAreaHeight};
    const int step = MenuLineStep(cell);
    for (const MenuItem& item : menu.items) {
        if (!IsMenuItemShown(item, panel.width, itemAreaHeight))
            continue;
        DrawRectangle(area, item.x0, item.y0, item.x1, item.y1, kFrameColour);
        const CommandText& text = GetCommandText(item.command);
        // An 8-pixel cell gives a step of 13, so the heading starts 13 + 3 = 16 rows above the
        // frame. Near the top that row can be negative, and DrawText then draws nothing.
        if (!text.heading.empty())
            DrawText(area, item.x0 + 3, item.y0 - step - step / 4, text.heading, kHeadingColour,
                     cell);
        DrawLines(area, item.x0 + 3, item.y0, text.label, step, cell);
        const uint8_t state = commands[item.command];
        if (text.valueCount != 0 && state != kNoState)
            DrawLines(area, item.x1 + 3, item.y0, CommandValueText(item.command, state), step,
                      cell);
        if (item.pressed)
            DrawRectangle(area, item.x0 + 2, item.y0 + 3, item.x1 - 2, item.y1 - 2, kFrameColour);
    }
}

// The result is a place in the menu, not a command number; the command is in that item. The right
// and bottom frame lines are drawn but do not count as hits.
int HitMenuItem(const Menu& menu, int32_t px, int32_t py, int32_t panelWidth,
                int32_t itemAreaHeight)
{
    for (int i = 0; i < kCommandCount; ++i) {
        const MenuItem& item = menu.items[size_t(i)];
        if (px >= item.x0 && px < item.x1 && py >= item.y0 && py < item.y1 &&
            IsMenuItemShown(item, panelWidth, itemAreaHeight))
            return i;
    }
    return -1;
}

void ScrollMenu(Menu& menu, int32_t dy)
{
    for (MenuItem& item : menu.items) {
        item.y0 += dy;
        item.y1 += dy;
    }
}

// Both limits look at the position before the move, so the last step may pass them: with the first
// item at 0, dy = 30 puts it at 30, and the next downward scroll is refused.
bool ScrollMenuWithinLimits(Menu& menu, int32_t dy, int32_t itemAreaHeight)
{
    if (dy > 0 && menu.items.front().y0 >= 1)
        return false;
    if (dy < 0 && menu.items.back().y0 < itemAreaHeight - 10)
        return false;
    if (dy == 0)
        return false;
    ScrollMenu(menu, dy);
    return true;
}

// The index is not checked, so -1 from HitMenuItem must be caught by the caller. The inner frame
// uses the same insets as DrawMenu, so a redraw puts it in the same place.
void PressMenuItem(Menu& menu, int index, Bitmap32 panel)
{
    MenuItem& item = menu.items[size_t(index)];
    item.pressed = 1;
    DrawRectangle(panel, item.x0 + 2, item.y0 + 3, item.x1 - 2, item.y1 - 2, kFrameColour);
}

int PressedMenuItem(const Menu& menu)
{
    for (int i = 0; i < kCommandCount; ++i)
        if (menu.items[size_t(i)].pressed)
            return i;
    return -1;
}

void ReleaseMenuItems(Menu& menu)
{
    for (MenuItem& item : menu.items)
        item.pressed = 0;
}

// Needs x0 <= x1 and y0 <= y1, as a loop with reversed bounds plots nothing. Corners are plotted
// twice, which is harmless because the colour is stored, not blended.
void DrawRectangle(Bitmap32 target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    auto plot = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < target.width && y < target.height)
            target.pixels[size_t(y) * size_t(target.width) + size_t(x)] = colour;
    };
    for (int32_t x = x0; x <= x1; ++x) {
        plot(x, y0);
        plot(x, y1);
    }
    for (int32_t y = y0; y <= y1; ++y) {
        plot(x0, y);
        plot(x1, y);
    }
}
