/*
 * Binds the inlined triangle walks to span routines chosen at run time: a lambda forwards each row
 * through the function pointer, adding the targets or the caller's data.
 */
#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/pixel_ops.h"
#include "render/triangle_walk.h"

void RasterizeTriangle(const TriangleInput& tri, SpanRoutine span, const SpanTargets& targets,
                       uint32_t tint)
{
    raster_detail::WalkTriangle(tri, targets.region, tint,
                                [&](const SpanInput& s) { span(s, targets); });
}

void RasterizeDepthTriangle(const ScreenPoint p[3], const float z[3], DepthSpanRoutine span,
                            uint32_t value, const void* data)
{
    raster_detail::WalkDepthTriangle(p, z,
                                     [&](int32_t xa, int32_t xb, int32_t y, float za, float zb) {
                                         // The walk interpolates only z; value and data reach
                                         // every row unchanged.
                                         span(xa, xb, y, za, zb, value, data);
                                     });
}
