#include "tools/control_area.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>

#include "base/unit_box.h"
#include "tools/curves.h"

namespace {

// The colours of handles 1 to 9, in the low three bytes.
constexpr uint32_t kHandleColours[kHandleCount + 1] = {
    0, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFF0F0F, 0x00FF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

// Handles are kept this far from every edge of the area, so one dragged past an edge stays
// in sight and can be grabbed again.
constexpr int32_t kHandleMargin = 8;

// Where handle 1 .. 9 stands, unclamped: its slots, or the fixed column of the handles
// that move only up and down (handle 2 at the left edge, handle 3 at the right).
void HandlePosition(int32_t& x, int32_t& y, const int16_t* sliders, int32_t handle,
                    int32_t panelWidth)
{
    const HandleSlots slots = kHandleSlots[handle];
    x = slots.x >= 0 ? sliders[slots.x] : handle == 2 ? 5 : panelWidth - 10;
    y = sliders[slots.y];
}

void DrawHandle(uint32_t* area, int32_t panelWidth, const int16_t* sliders, int32_t handle)
{
    int32_t x = 0, y = 0;
    HandlePosition(x, y, sliders, handle, panelWidth);
    // note: the block's far edge, not its corner, must stay inside: a corner clamped to the
    // last rows would draw the block past the area into whatever follows the panel.
    x = std::clamp(x, kHandleMargin, panelWidth - kHandleMargin);
    y = std::clamp(y, kHandleMargin, kControlAreaRows - kHandleMargin);
    assert(x + kHandleSize <= panelWidth && y + kHandleSize <= kControlAreaRows);
    const uint32_t pixel = HandlePixel(handle);
    for (int32_t row = y; row < y + kHandleSize; ++row)
        std::fill_n(area + size_t(row) * size_t(panelWidth) + size_t(x), kHandleSize, pixel);
}

}  // namespace

uint32_t HandlePixel(int32_t handle)
{
    assert(handle >= 1 && handle <= kHandleCount);
    return uint32_t(handle) << 24 | kHandleColours[handle];
}

void DrawControlArea(uint32_t* area, int32_t panelWidth, ViewState& view)
{
    assert(panelWidth >= 2 * kHandleMargin + kHandleSize);
    std::fill_n(area, size_t(panelWidth) * kControlAreaRows, kControlBackground);
    for (int32_t handle = 1; handle <= kHandleCount; ++handle)
        DrawHandle(area, panelWidth, view.editSliders, handle);

    // Handles 6 to 9 are the control points of one Bezier segment, sampled from t = 1/80
    // to 1 (the curve's first point is not a sample).
    Vec3 control[4];
    for (int32_t k = 0; k < 4; ++k)
        control[k] = {float(view.editSliders[slider::kProfile + 2 * k]),
                      float(view.editSliders[slider::kProfile + 2 * k + 1]), 0.0f};
    Vec3 samples[kProfileSamples];
    const size_t count =
        SampleCurve(samples, kProfileSamples, CurveType::kBezier, control, 4, 1, kProfileSamples);
    assert(count == size_t(kProfileSamples));
    for (size_t i = 0; i < count; ++i) {
        // Rounded first, then checked: a sample just short of the right or bottom edge
        // rounds onto the row or column past the area.
        const float x = std::nearbyint(samples[i].x), y = std::nearbyint(samples[i].y);
        if (x >= 0.0f && x < float(panelWidth) && y >= 0.0f && y < float(kControlAreaRows))
            area[size_t(y) * size_t(panelWidth) + size_t(x)] = kProfilePixel;
    }

    // The part edit reads the profile as heights over -1 .. 1 across the part: the curve
    // fitted into the unit box. Rest handles lie on one row, so the profile is flat at 0
    // and the part edit bends nothing.
    FitToUnitBox(std::span<Vec3>(samples, count));
    const size_t kept = std::min(count, size_t(kEditProfileCount));
    for (size_t i = 0; i < kept; ++i) {
        view.editProfile[i][0] = samples[i].x;
        view.editProfile[i][1] = samples[i].y;
        view.editProfile[i][2] = samples[i].z;
    }
}
