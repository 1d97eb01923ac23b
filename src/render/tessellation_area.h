#pragma once
// The tessellation area over the view while "set tesselate area" is on: the rectangle that
// limits tessellation, welding and cropping to a part of the view, drawn as a green
// outline with a yellow handle on each of its two corners. The handles are also marked in
// the view's handle marks, so that a press on one starts dragging its corner.
#include <cstdint>

struct ViewBuffers;

// The handle flags of a pixel in ViewBuffers::handleMarks (one byte per pixel).
inline constexpr uint8_t kFarCornerHandle = 1;   // the corner (x1, y1)
inline constexpr uint8_t kNearCornerHandle = 2;  // the corner (x0, y0)

inline constexpr uint32_t kTessellationOutline = 0x0000FF00u;  // green
inline constexpr uint32_t kTessellationHandle = 0x00FFFF00u;   // yellow

// Clears the handle marks; draws the one-pixel outline of the rectangle between the
// rounded corners (x0, y0) and (x1, y1) of `area`, from their smaller to their larger
// coordinates (so crossed corners still give the whole outline; pixels outside the view are
// skipped); then for the corner (x0, y0), then (x1, y1), rounded to (x, y): when
// 5 < x < W - 4 and 5 < y < H - 4, a 6 x 6 yellow handle from (x - 3, y - 3) to
// (x + 2, y + 2) whose pixels get the corner's flag.
void DrawTessellationArea(ViewBuffers& buffers, const float area[4]);

// The corner whose handle covers view pixel (x, y): 1 for (x1, y1), 2 for (x0, y0), 0 for
// none or a pixel outside the view. Where the two handles overlap, (x1, y1) wins.
uint8_t TessellationHandleAt(const ViewBuffers& buffers, int32_t x, int32_t y);

// Drags a corner (1: (x1, y1), 2: (x0, y0); other values change nothing) to the view pixel
// (x, y), kept within 6 .. limitX and 6 .. limitY (the edit limit).
void MoveTessellationCorner(float area[4], uint8_t corner, int32_t x, int32_t y, int32_t limitX,
                            int32_t limitY);
