#pragma once
// The control area: the lowest rows of the menu panel, where nine handles set the edit
// sliders (the part edit's offset, turn and scales, the Hermite shape, the "wall" axis) and
// the four last handles shape the profile curve that bends the edited part.
//
// Each pixel carries what it shows in its top byte, so a press finds the handle under the
// pointer by reading the panel: 1 .. 9 a handle, kProfileId the profile curve,
// kBackgroundId the rest.
#include <cstdint>

#include "render/view_state.h"

inline constexpr int32_t kControlAreaRows = 400;
inline constexpr int32_t kHandleSize = 7;  // a handle is a square block of this many pixels
inline constexpr uint8_t kBackgroundId = 0xFF;
inline constexpr uint8_t kProfileId = 0x30;
inline constexpr uint32_t kControlBackground = 0xFF1F1F1Fu;
inline constexpr uint32_t kProfilePixel = 0x30FFFFFFu;
inline constexpr int32_t kProfileSamples = 80;  // samples of the profile's one Bezier segment

inline constexpr int32_t kHandleCount = 9;

// Handle number -> the slots of editSliders a drag writes, x then y; -1: none. Handles 2
// and 3 move only up and down: they take y alone and stand at a fixed column.
struct HandleSlots {
    int8_t x, y;
};
inline constexpr HandleSlots kHandleSlots[kHandleCount + 1] = {
    {-1, -1},  // 0: no handle
    {slider::kOffsetX, slider::kOffsetY},
    {-1, slider::kOffsetZ},
    {-1, slider::kScale},
    {slider::kTurnY, slider::kTurnX},
    {slider::kScaleX, slider::kScaleY},
    {slider::kProfile, slider::kProfile + 1},
    {slider::kProfile + 2, slider::kProfile + 3},
    {slider::kProfile + 4, slider::kProfile + 5},
    {slider::kProfile + 6, slider::kProfile + 7},
};

// The pixel of handle 1 .. 9: its number in the top byte, its colour below.
uint32_t HandlePixel(int32_t handle);

// Redraws the control area and recomputes the profile. `area` is its first pixel in the
// panel, with rows of panelWidth pixels (the panel's stride), kControlAreaRows rows; no
// pixel outside them is written, whatever the sliders hold. Reads view.editSliders; writes
// view.editProfile: the profile's samples fitted into the unit box, as many of them as the
// table holds. panelWidth is at least 2 * 8 + kHandleSize.
void DrawControlArea(uint32_t* area, int32_t panelWidth, ViewState& view);
