/*
 * Turns the frame size into the geometry of view and panel, and sizes the pixel buffers from it.
 * The two layout steps depend on each other: the panel is laid out for the view height, and the
 * view is cut with the panel width. When LayoutPanel reports a new width, ComputeLayout must run
 * again before the buffers are sized; the view height does not depend on that width.
 */
#include "shell/layout.h"

#include <algorithm>

#include "ui/menu.h"

void ComputeLayout(Layout& layout, int32_t w, int32_t h)
{
    // Clearing low bits rounds down: 1283 x 803 with a 400 panel gives a frame of 1280 x 800 and a
    // view of 880 x 728.
    layout.frameWidth = uint16_t(w & ~3);
    layout.viewWidth = uint16_t((layout.frameWidth - layout.panelWidth) & ~7);
    layout.frameHeight = uint16_t(h & ~3);
    layout.viewHeight = uint16_t((layout.frameHeight - 70) & ~7);
    layout.viewCentre[0] = layout.viewWidth / 2;
    layout.viewCentre[1] = layout.viewHeight / 2;
    layout.viewCentre[2] = layout.viewCentre[3] = 0;
    layout.editLimit[0] = int16_t(layout.viewWidth - 6);
    layout.editLimit[1] = int16_t(layout.viewHeight - 6);
    layout.tessellationArea[0] = 7;
    layout.tessellationArea[1] = 7;
    layout.tessellationArea[2] = float(layout.viewWidth - 7);
    layout.tessellationArea[3] = float(layout.viewHeight - 7);
}

bool LayoutPanel(Layout& layout, Menu& menu)
{
    const int32_t h = layout.viewHeight;
    const uint16_t oldPanelWidth = layout.panelWidth;
    LayoutMenu(menu);
    layout.panelWidth = kNaturalPanelWidth;
    layout.fontCell = kNarrowCell;
    layout.editSliderRest = kEditSliderRestNatural;
    if (h > 1300) {
        layout.panelWidth = kTallPanelWidth;
        layout.fontCell = kWideCell;
        layout.editSliderRest = kEditSliderRestTall;
        // h / 64 is a whole-number division, so the scale grows in steps: 1400 rows give 21 / 20 =
        // 1.05.
        ScaleMenu(menu, 12.0 / 8.0, double(h / 64) / 20.0);
    } else if (h < 900) {
        ScaleMenu(menu, 1.0, 13.0 / 20.0);
    }
    // The glyphs fill the first item's rows but one above and one below.
    const MenuItem& first = menu.items[0];
    layout.fontCell.glyphHeight = uint16_t(std::max(1, int(first.y1 - first.y0 - 2)));

    // The item area ends just below the top of the 23rd item; a tall view gives the rest of
    // its height to the items as well.
    const int32_t t = menu.items[22].y0;
    // When the rest is positive, t cancels out: 1400 rows give 868 item rows and a panel of 1408.
    // A negative rest counts as 0.
    const int32_t e = h > 1300 ? h - t - kStatisticsRows - kControlRows : 0;
    layout.itemAreaHeight = t + 8 + std::max(0, e);
    layout.statisticsTop = layout.itemAreaHeight;
    layout.controlTop = layout.itemAreaHeight + kStatisticsRows;
    // Compared with the width saved on entry, since panelWidth was reset above.
    return layout.panelWidth != oldPanelWidth;
}

void AllocateFrameBuffers(FrameBuffers& b, const Layout& layout)
{
    ResizeViewBuffers(b.view, layout.viewWidth, layout.viewHeight);
}

void AllocateMenuPanel(FrameBuffers& b, const Layout& layout)
{
    b.menuPanel.Reset(size_t(layout.panelWidth) * size_t(layout.PanelHeight()));
}

Bitmap32 ViewBitmap(FrameBuffers& b, const Layout& layout)
{
    return {b.view.color.data(), layout.viewWidth, layout.viewHeight};
}

Bitmap32 PanelBitmap(FrameBuffers& b, const Layout& layout)
{
    return {b.menuPanel.data(), layout.panelWidth, layout.PanelHeight()};
}

Bitmap32 StatusBitmap(FrameBuffers& b)
{
    return {b.statusLine.data(), kStatusWidth, kStatusHeight};
}
