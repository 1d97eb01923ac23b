#include "render/view_buffers.h"

#include <algorithm>
#include <cassert>

void ResizeViewBuffers(ViewBuffers& b, int32_t width, int32_t height)
{
    assert(width > 0 && height > 0 && width % 8 == 0 && height % 8 == 0);
    if (b.width == width && b.height == height && !b.color.empty())
        return;
    const size_t pixels = size_t(width) * size_t(height);
    // Released first, so the block cache can hand the old memory back for the new size.
    b = ViewBuffers{};
    b.width = width;
    b.height = height;
    b.color.Reset(pixels);
    b.depth.Reset(4 * pixels, BlockFill::kAny);
    std::fill(b.depth.begin(), b.depth.end(), kFarDepth);
    b.pick.Reset(pixels, BlockFill::kOnes);
    b.layerCount.Reset(pixels);
    b.layerStart.Reset(pixels);
    b.shadowMask.Reset(pixels / 32 + 1);
    b.handleMarks.Reset(pixels);
    b.fractal.Reset(pixels);
}
