/*
 * Turns triangles into queued fragments and lights them in groups. Add appends each row's columns
 * to three parallel arrays indexed by count_, and LightQueued empties them when they fill. The
 * destructor lights the remainder, so the pixels are complete only once the batch is destroyed.
 */
#include "render/lit_batch.h"

#include <algorithm>

#include "render/lit_pixel.h"
#include "render/triangle_walk.h"

using namespace lit_detail;

// Both initialisers test the same condition, which keeps the group width matched to the chosen
// lighter.
LitBatch::LitBatch(const LitTargets& targets, GroupLighter four, GroupLighter eight)
    : tg_(targets), light_(targets.wideLanes && eight ? eight : four),
      width_(targets.wideLanes && eight ? 8 : 4)
{}

void LitBatch::Add(const TriangleInput& tri)
{
    raster_detail::WalkTriangle(
        tri, tg_.span.region, 0, [&](const SpanInput& s) __attribute__((always_inline)) {
            LitRow row;
            if (!SetUpLitRow(row, s, tg_.span.region.x0, tg_.span.region.x1))
                return;
            const uint32_t rowStart = uint32_t(s.y - tg_.layerFirstRow) * uint32_t(tg_.span.width);
            for (int32_t x = row.xl; x < row.xr;) {
                if (count_ == kCapacity)
                    LightQueued(false);
                // Limits the pass to the free space: with 250 queued, a row of 10 columns appends
                // 6, lights all 256, then appends 4.
                const int32_t end = std::min(row.xr, x + (kCapacity - count_));
                for (; x < end; ++x, ++count_) {
                    // LitRow::A and T at the column.
                    const float column = float(x - row.x0);
                    a_[count_] = row.aL + row.da * column;
                    t_[count_] = row.tL + row.dt * column;
                    pixel_[count_] = rowStart + uint32_t(x);
                }
            }
        });
}

void LitBatch::LightQueued(bool all)
{
    // The mask rounds down to a multiple of width_, a power of two: 13 queued at width 8 give 8
    // whole and 5 left.
    const int32_t whole = count_ & ~(width_ - 1);
    for (int32_t g = 0; g < whole; g += width_)
        light_(tg_, {a_ + g, t_ + g, pixel_ + g, width_});
    const int32_t rest = count_ - whole;
    if (all && rest > 0) {
        for (int32_t i = count_; i < whole + width_; ++i) {
            a_[i] = a_[count_ - 1];
            t_[i] = t_[count_ - 1];
            pixel_[i] = pixel_[count_ - 1];
        }
        light_(tg_, {a_ + whole, t_ + whole, pixel_ + whole, rest});
        count_ = 0;
        return;
    }
    // The rest starts the next round.
    std::copy(a_ + whole, a_ + count_, a_);
    std::copy(t_ + whole, t_ + count_, t_);
    std::copy(pixel_ + whole, pixel_ + count_, pixel_);
    count_ = rest;
}

void AddToPixels(uint32_t* color, const FragmentGroup& group, const uint32_t* add)
{
    for (int32_t k = 0; k < group.count; ++k) {
        // Read afresh for each fragment, so repeats accumulate: a byte of 200 given 40 twice
        // becomes 240, then 255.
        uint32_t& pixel = color[group.pixel[k]];
        pixel = AddSaturated(pixel, add[k]);
    }
}
