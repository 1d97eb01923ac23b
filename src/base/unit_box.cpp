#include "base/unit_box.h"

#include <algorithm>

UnitBoxFit FitToUnitBox(TagCode mode, size_t count, Vec3* vertices)
{
    UnitBoxFit fit{{0, 0, 0}, {0, 0, 0}, 1.0f};
    if (count == 0)
        return fit;
    Vec3 lo = vertices[0], hi = vertices[0];
    for (size_t i = 1; i < count; ++i) {
        const Vec3 v = vertices[i];
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    fit.maxCorner = hi;
    fit.centre = (hi + lo) * 0.5f;
    if (mode == tags::kMax)
        return fit;
    const Vec3 half = (hi - lo) * 0.5f;
    const float largest = std::max({half.x, half.y, half.z});
    // note: a non-finite extent (a coordinate of inf or nan slipped through) must not turn
    // every vertex into nan; such a box is moved only.
    if (mode != tags::kCentreOnly && largest > 0.0f && largest < 3.0e38f)
        fit.factor = 1.0f / largest;
    const Vec3 c = fit.centre;
    const float s = fit.factor;
    for (size_t i = 0; i < count; ++i)
        vertices[i] = (vertices[i] - c) * s;
    return fit;
}
