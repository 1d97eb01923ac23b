#pragma once
// A reference for the filled triangle walkers, written the plainest way and sharing no code
// with them: every pixel of every row is tested on its own against the face's edges in
// integer arithmetic, and its depth is interpolated in doubles.
//
// It follows the fill convention render/raster.h states for the walkers:
// - corners are rounded to whole pixels (ties to even, within the int16 range);
// - an edge's x is stepped in 22.10 fixed point from its upper corner, the step per row
//   rounded to the nearest 1/1024 pixel, with no sub-pixel pre-step;
// - a face covers rows top.y .. bottom.y - 1; in each, the long edge (top to bottom corner)
//   and the short edge of that half (top to middle above the middle corner's row, middle to
//   bottom from it on) bound it;
// - a row covers the columns from the one holding the left edge's x to the one before the
//   column holding the right edge's x (xl .. xr - 1);
// - depth runs linearly along each edge from corner to corner, and along the row from the
//   left edge's column to the right one's.
// With it, every pixel is decided exactly, with no ties left to either side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace render_test {

// Depths of a width x height view, +infinity where no face covers the pixel.
struct ReferenceImage {
    int32_t width = 0, height = 0;
    std::vector<double> depth;

    ReferenceImage(int32_t w, int32_t h)
        : width(w), height(h), depth(size_t(w) * size_t(h), std::numeric_limits<double>::infinity())
    {}
};

// A corner as the walkers see it.
struct ReferenceCorner {
    int64_t x, y;
    double z;
};

inline ReferenceCorner ReferenceCornerAt(float x, float y, float z)
{
    const auto whole = [](float v) {
        return int64_t(std::nearbyint(std::clamp(double(v), -32768.0, 32767.0)));
    };
    return {whole(x), whole(y), double(z)};
}

// An edge from its upper corner `from` to its lower corner `to` (from.y < to.y).
struct ReferenceEdge {
    ReferenceCorner from, to;

    int64_t Step() const
    {
        return int64_t(std::nearbyint(1024.0 * double(to.x - from.x) / double(to.y - from.y)));
    }
    // The edge's x at row y, in 1/1024 pixel.
    int64_t FixedX(int64_t y) const { return from.x * 1024 + (y - from.y) * Step(); }
    // The column holding the edge at row y.
    int64_t Column(int64_t y) const
    {
        const int64_t x = FixedX(y);
        return x >= 0 ? x / 1024 : -((-x + 1023) / 1024);
    }
    // Whether pixel x of row y lies in the edge's column or right of it.
    bool AtOrRightOf(int64_t x, int64_t y) const { return (x + 1) * 1024 > FixedX(y); }
    double Depth(int64_t y) const
    {
        return from.z + (to.z - from.z) * double(y - from.y) / double(to.y - from.y);
    }
};

// Draws one face into the image, keeping the nearest depth of every pixel.
inline void ReferenceDrawTriangle(ReferenceImage& image, ReferenceCorner p0, ReferenceCorner p1,
                                  ReferenceCorner p2)
{
    ReferenceCorner c[3] = {p0, p1, p2};
    std::stable_sort(c, c + 3,
                     [](const ReferenceCorner& a, const ReferenceCorner& b) { return a.y < b.y; });
    if (c[0].y == c[2].y)
        return;
    const ReferenceEdge longEdge{c[0], c[2]};
    const int64_t firstRow = std::max<int64_t>(c[0].y, 0);
    const int64_t endRow = std::min<int64_t>(c[2].y, image.height);
    for (int64_t y = firstRow; y < endRow; ++y) {
        const ReferenceEdge shortEdge =
            y < c[1].y ? ReferenceEdge{c[0], c[1]} : ReferenceEdge{c[1], c[2]};
        // The pixels between the edges: at or right of exactly one of them.
        const bool longLeft = longEdge.Column(y) < shortEdge.Column(y);
        const ReferenceEdge& left = longLeft ? longEdge : shortEdge;
        const ReferenceEdge& right = longLeft ? shortEdge : longEdge;
        const int64_t xl = left.Column(y), xr = right.Column(y);
        for (int64_t x = 0; x < image.width; ++x) {
            if (longEdge.AtOrRightOf(x, y) == shortEdge.AtOrRightOf(x, y))
                continue;
            const double zl = left.Depth(y), zr = right.Depth(y);
            const double z = zl + (zr - zl) * double(x - xl) / double(xr - xl);
            double& stored = image.depth[size_t(y) * size_t(image.width) + size_t(x)];
            stored = std::min(stored, z);
        }
    }
}

}  // namespace render_test
