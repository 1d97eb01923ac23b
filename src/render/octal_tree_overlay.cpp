#include "render/octal_tree_overlay.h"

#include <algorithm>
#include <cmath>

#include "render/view_buffers.h"
#include "render/view_state.h"

namespace {

constexpr int32_t kColumns = 4, kRows = 8;

// The block's top left pixel is the point; whatever of it lies outside the view is left out.
void OrBlock(ViewBuffers& buffers, float x, float y, uint32_t mask)
{
    if (!(x >= 0.0f && y >= 0.0f && x < float(buffers.width) && y < float(buffers.height)))
        return;
    const int32_t left = int32_t(x), top = int32_t(y);
    const int32_t right = std::min(left + kColumns, buffers.width);
    const int32_t bottom = std::min(top + kRows, buffers.height);
    for (int32_t row = top; row < bottom; ++row) {
        uint32_t* line = buffers.color.data() + size_t(row) * size_t(buffers.width);
        for (int32_t column = left; column < right; ++column)
            line[column] |= mask;
    }
}

}  // namespace

void DrawOctalTree(ViewBuffers& buffers, const ViewState& view, const OctalCounts& counts)
{
    if (buffers.color.size() < size_t(buffers.width) * size_t(buffers.height))
        return;
    const Vec3 centre{float(view.centreX), float(view.centreY), 0.0f};
    OrBlock(buffers, centre.x, centre.y, 0xFFFFFFFFu);
    for (uint32_t node = 1; node <= 64; ++node) {
        const uint32_t k = node - 1;
        const Vec3 point{-1.0f + 0.5f * float(k & 3), -1.0f + 0.5f * float((k >> 2) & 3),
                         -1.0f + 0.5f * float(k >> 4)};
        const Vec3 screen = TransformVector(view.scaledViewMatrix, point) + centre;
        // A shift by 32 or more would be undefined; from 24 faces on only the fourth byte
        // is left anyway.
        const uint32_t mask = 0xFFFFFFFFu << std::min(counts[node], 24u);
        OrBlock(buffers, screen.x, screen.y, mask);
    }
}
