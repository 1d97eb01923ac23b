#include "base/unit_box.h"

#include <algorithm>
#include <cfloat>

BoundingBox FindBoundingBox(std::span<const Vec3> points)
{
    BoundingBox box;
    if (points.empty())
        return box;
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& v : points.subspan(1)) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {lo, hi};
}

UnitBoxFit FitToUnitBox(std::span<Vec3> points, UnitBoxMode mode)
{
    UnitBoxFit fit{{0, 0, 0}, {0, 0, 0}, 1.0f};
    if (points.empty())
        return fit;
    const BoundingBox box = FindBoundingBox(points);
    fit.maxCorner = box.hi;
    // Halving is exact, so for every box whose sum fits a float these are the values the
    // float sums gave: objects of ordinary size come out bit for bit as before.
    const double cx = (double(box.hi.x) + box.lo.x) * 0.5, cy = (double(box.hi.y) + box.lo.y) * 0.5,
                 cz = (double(box.hi.z) + box.lo.z) * 0.5;
    fit.centre = {float(cx), float(cy), float(cz)};
    const double largest = std::max({double(box.hi.x) - box.lo.x, double(box.hi.y) - box.lo.y,
                                     double(box.hi.z) - box.lo.z}) *
                           0.5;
    const bool scale = mode == UnitBoxMode::kMoveAndScale && largest > 0.0;
    const float factor = scale ? float(1.0 / largest) : 1.0f;
    fit.factor = factor;
    if (factor >= FLT_MIN) {
        const Vec3 c = fit.centre;
        for (Vec3& v : points)
            v = (v - c) * factor;
        return fit;
    }
    // A box too wide for float arithmetic: every step in double.
    const double inverse = scale ? 1.0 / largest : 1.0;
    for (Vec3& v : points)
        v = {float((v.x - cx) * inverse), float((v.y - cy) * inverse), float((v.z - cz) * inverse)};
    return fit;
}
