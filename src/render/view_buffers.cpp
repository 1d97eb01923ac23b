#include "render/view_buffers.h"

#include <algorithm>
#include <cassert>
#include <utility>

void ResizeViewBuffers(ViewBuffers& b, int32_t width, int32_t height)
{
    assert(width > 0 && height > 0 && width % 8 == 0 && height % 8 == 0);
    if (b.width == width && b.height == height && !b.color.empty())
        return;
    const size_t pixels = size_t(width) * size_t(height);
    // Released first, so the block cache can hand the old memory back for the new size.
    ViewBuffers fresh;
    fresh.vertexPoints = std::move(b.vertexPoints);  // sized by the object, not the view
    fresh.vertexShades = std::move(b.vertexShades);
    fresh.vertexTexels = std::move(b.vertexTexels);
    fresh.shadowPoints = std::move(b.shadowPoints);
    fresh.furMap = std::move(b.furMap);
    fresh.crew = std::move(b.crew);
    b = std::move(fresh);
    b.width = width;
    b.height = height;
    b.color.Reset(pixels);
    b.depth.Reset(pixels, BlockFill::kAny);
    std::fill(b.depth.begin(), b.depth.end(), kFarDepth);
    b.pick.Reset(pixels, BlockFill::kOnes);
    b.layerCount.Reset(pixels);
    b.layerStart.Reset(pixels);
    b.shadowMask.Reset(pixels / 32 + 1);
    b.handleMarks.Reset(pixels);
    b.fractal.Reset(pixels);
}

void ReserveVertexScratch(ViewBuffers& b, uint32_t vertexCount)
{
    if (std::min({b.vertexPoints.size(), b.vertexShades.size(), b.vertexTexels.size()}) <
        vertexCount) {
        // Some room to spare, so that a tool adding a few vertices does not reallocate.
        const size_t count = size_t(vertexCount) + vertexCount / 8 + 64;
        b.vertexPoints.Reset(count, BlockFill::kAny);
        b.vertexShades.Reset(count, BlockFill::kAny);
        b.vertexTexels.Reset(count, BlockFill::kAny);
    }
}
