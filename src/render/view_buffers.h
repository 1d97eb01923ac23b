#pragma once
// The per-pixel buffers of the 3D view, W x H pixels, row y starting at pixel y * W.
// Sized when the view size changes, never per frame.
#include <cstdint>

#include "base/block.h"

inline constexpr float kFarDepth = 60000.1f;  // the cleared depth (bits 0x476A601A)

struct ViewBuffers {
    int32_t width = 0, height = 0;
    Block<uint32_t> color;       // bytes blue, green, red, fourth (not shown)
    Block<float> depth;          // one float per pixel; four per pixel in the weighted
                                 // transparency mode, so it holds 4 W H
    Block<uint32_t> pick;        // element number per pixel, 0xFFFFFFFF none
    Block<uint8_t> layerCount;   // fragments per pixel (depth peeling)
    Block<uint32_t> layerStart;  // start of the pixel's fragment list (depth peeling)
    Block<uint32_t> shadowMask;  // one bit per pixel: (W H) / 32 + 1 words
    Block<uint8_t> handleMarks;  // two flag bits per pixel: the tessellation-area handles
    Block<uint32_t> fractal;     // the fractal texture at view size; kept between frames
};

// Allocates every buffer for a width x height view (both multiples of 8), or keeps them when
// the size is unchanged. Colour, depth and pick start cleared (0, far, none).
void ResizeViewBuffers(ViewBuffers& buffers, int32_t width, int32_t height);
