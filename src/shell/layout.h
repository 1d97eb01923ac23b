#pragma once
// The window's layout: the 3D view on the left with the status line above it, the menu
// panel on the right (menu items, statistics, control area from top to bottom), and the
// per-pixel buffers of the view sized from it.
#include <array>
#include <cstdint>

#include "base/block.h"
#include "render/view_buffers.h"
#include "render/view_state.h"
#include "ui/text.h"

struct Menu;

inline constexpr int32_t kViewTop = 30;       // the view is drawn this many rows down
inline constexpr int32_t kStatusWidth = 500;  // the status line bitmap
inline constexpr int32_t kStatusHeight = 30;
inline constexpr int32_t kStatisticsRows = 140;  // statistics area of the panel
inline constexpr int32_t kControlRows = 400;     // control area of the panel
inline constexpr int32_t kMinimumFrameWidth = 640;
inline constexpr int32_t kMinimumFrameHeight = 440;
inline constexpr uint16_t kNaturalPanelWidth = 400;  // the menu panel beside views up to 1300 rows
inline constexpr uint16_t kTallPanelWidth = 600;     // ... and beside taller views

struct Layout {
    uint16_t frameWidth = 0, frameHeight = 0;  // the area the layout is cut from
    uint16_t viewWidth = 0, viewHeight = 0;    // multiples of 8
    int32_t viewCentre[4] = {};                // viewWidth / 2, viewHeight / 2, 0, 0
    int16_t editLimit[2] = {};                 // largest view position of a dragged handle
    float tessellationArea[4] = {};            // x0, y0, x1, y1 in view pixels
    uint16_t panelWidth = kNaturalPanelWidth;  // kTallPanelWidth on tall views
    int32_t itemAreaHeight = 0;                // panel rows of the menu items
    int32_t statisticsTop = 0;                 // first panel row of the statistics area
    int32_t controlTop = 0;                    // first panel row of the control area
    FontCell fontCell = kNarrowCell;
    EditSliders editSliderRest =
        kEditSliderRestNatural;  // the handles at rest (render/view_state.h)

    int32_t PanelHeight() const { return itemAreaHeight + kStatisticsRows + kControlRows; }
};

// Cuts the view from a frame of w x h pixels with the current panel width: the frame is
// rounded down to multiples of 4, the view to multiples of 8 (70 rows go to the status
// line and margins). Resets the tessellation area and the edit limit.
void ComputeLayout(Layout& layout, int32_t w, int32_t h);

// Lays out and scales the menu for the current view height and decides the panel width,
// the font cell and the panel rows: natural size for view heights 900 .. 1300, a vertical
// scale of 13/20 below, and above a panel of 600 with a wide font and a vertical scale of
// (h / 64) / 20. Returns true when the panel width changed (the caller recomputes the
// layout so the view leaves room for it).
bool LayoutPanel(Layout& layout, Menu& menu);

// The shown bitmaps: the view with its per-pixel buffers (the renderer's record), the
// status line and the menu panel.
struct FrameBuffers {
    ViewBuffers view;           // viewWidth x viewHeight; colour, depth, pick and the rest
    Block<uint32_t> menuPanel;  // panelWidth x PanelHeight
    std::array<uint32_t, kStatusWidth * kStatusHeight> statusLine{};
};

// Sizes the view's buffers for the layout (kept when the size is unchanged).
void AllocateFrameBuffers(FrameBuffers& buffers, const Layout& layout);
// Allocates the menu panel for the layout (once, after LayoutPanel).
void AllocateMenuPanel(FrameBuffers& buffers, const Layout& layout);

// Views of the shown bitmaps.
Bitmap32 ViewBitmap(FrameBuffers& buffers, const Layout& layout);
Bitmap32 PanelBitmap(FrameBuffers& buffers, const Layout& layout);
Bitmap32 StatusBitmap(FrameBuffers& buffers);
