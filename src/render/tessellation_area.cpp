/*
 * Draws a rectangle with two corner handles into the view's pixels and lets a corner be picked and
 * dragged. Drawing also records each handle's pixels in the handle marks, which the hit test
 * reads, so it answers for the last drawn area. The corner number it returns is the one the move
 * routine takes; a moved corner needs a redraw before its marks follow.
 */
#include "render/tessellation_area.h"

#include <algorithm>

#include "render/overlays.h"
#include "render/pixel_ops.h"
#include "render/view_buffers.h"

namespace {

// Clamping first keeps the value well inside int32_t, so the small offsets added to it later
// cannot overflow.
int32_t RoundCoordinate(float v) { return RoundToInt(ClampFloat(v, -1.0e6f, 1.0e6f)); }

// A one-pixel outline from (x0, y0) to (x1, y1), both included, with x0 <= x1 and y0 <= y1.
void DrawOutline(ViewBuffers& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The loops below bound only the coordinate they walk; the fixed one can still lie outside,
    // hence the full test.
    const auto plot = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < b.width && y < b.height)
            b.color[size_t(y) * size_t(b.width) + size_t(x)] = kTessellationOutline;
    };
    // Only the part of each side inside the view is walked: a corner far outside costs
    // nothing.
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, b.width - 1); ++x) {
        plot(x, y0);
        plot(x, y1);
    }
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, b.height - 1); ++y) {
        plot(x0, y);
        plot(x1, y);
    }
}

void DrawHandle(ViewBuffers& b, float cx, float cy, uint8_t flag)
{
    const int32_t x = RoundCoordinate(cx), y = RoundCoordinate(cy);
    // A handle is drawn whole or not at all: with a width of 100, x runs from 6 to 95 and the
    // columns from 3 to 97, so the marking loop needs no bounds test.
    if (!(x > 5 && x < b.width - 4 && y > 5 && y < b.height - 4))
        return;
    DrawMarker(b, x - 3, y - 3, 6, 6, kTessellationHandle);
    for (int32_t row = y - 3; row < y + 3; ++row) {
        uint8_t* marks = b.handleMarks.data() + size_t(row) * size_t(b.width);
        for (int32_t column = x - 3; column < x + 3; ++column)
            marks[column] |= flag;
    }
}

}  // namespace

void DrawTessellationArea(ViewBuffers& b, const float area[4])
{
    // DrawHandle only adds flags, so marks from an earlier position would otherwise stay pickable.
    std::fill(b.handleMarks.begin(), b.handleMarks.end(), uint8_t(0));
    const int32_t x0 = RoundCoordinate(area[0]), y0 = RoundCoordinate(area[1]);
    const int32_t x1 = RoundCoordinate(area[2]), y1 = RoundCoordinate(area[3]);
    DrawOutline(b, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    DrawHandle(b, area[0], area[1], kNearCornerHandle);
    DrawHandle(b, area[2], area[3], kFarCornerHandle);
}

uint8_t TessellationHandleAt(const ViewBuffers& b, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= b.width || y >= b.height)
        return 0;
    const uint8_t marks = b.handleMarks[size_t(y) * size_t(b.width) + size_t(x)];
    if (marks & kFarCornerHandle)
        return 1;
    return (marks & kNearCornerHandle) ? 2 : 0;
}

void MoveTessellationCorner(float area[4], uint8_t corner, int32_t x, int32_t y, int32_t limitX,
                            int32_t limitY)
{
    if (corner != 1 && corner != 2)
        return;
    const int first = corner == 1 ? 2 : 0;
    // The inner max keeps the upper bound from falling below 6, which std::clamp requires; a limit
    // of 2 pins the corner to 6.
    area[first] = float(std::clamp(x, 6, std::max(limitX, 6)));
    area[first + 1] = float(std::clamp(y, 6, std::max(limitY, 6)));
}
