#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/pixel_ops.h"
#include "render/triangle_walk.h"

ScreenPoint ToScreenPoint(float x, float y)
{
    // Clamped as floats first, so that a far-off or NaN value cannot overflow.
    return {RoundToInt(ClampFloat(x, -32768.0f, 32767.0f)),
            RoundToInt(ClampFloat(y, -32768.0f, 32767.0f))};
}

void RasterizeTriangle(const TriangleInput& tri, SpanRoutine span, const SpanTargets& targets,
                       uint32_t tint)
{
    raster_detail::WalkTriangle(tri, targets.region, tint,
                                [&](const SpanInput& s) { span(s, targets); });
}

void RasterizeDepthTriangle(const ScreenPoint p[3], const float z[3], DepthSpanRoutine span,
                            uint32_t value, const void* data)
{
    int32_t o[3];
    raster_detail::SortCorners(o, p);
    const ScreenPoint A = p[o[0]], B = p[o[1]], C = p[o[2]];
    if (A.y == C.y)
        return;
    const int32_t slopeAC = raster_detail::EdgeSlope(A, C);
    const float stepAC = (z[o[2]] - z[o[0]]) / float(C.y - A.y);
    int32_t x1 = A.x * 1024, x2 = A.x * 1024;
    float z1 = z[o[0]], z2 = z1;
    int32_t y = A.y;
    if (A.y < B.y) {
        const int32_t slopeAB = raster_detail::EdgeSlope(A, B);
        const float stepAB = (z[o[1]] - z[o[0]]) / float(B.y - A.y);
        for (; y < B.y; ++y) {
            span(x1 >> 10, x2 >> 10, y, z1, z2, value, data);
            x1 += slopeAC, z1 += stepAC;
            x2 += slopeAB, z2 += stepAB;
        }
    }
    if (B.y < C.y) {
        const int32_t slopeBC = raster_detail::EdgeSlope(B, C);
        const float stepBC = (z[o[2]] - z[o[1]]) / float(C.y - B.y);
        x2 = B.x * 1024, z2 = z[o[1]];
        for (; y < C.y; ++y) {
            span(x1 >> 10, x2 >> 10, y, z1, z2, value, data);
            x1 += slopeAC, z1 += stepAC;
            x2 += slopeBC, z2 += stepBC;
        }
    }
}
