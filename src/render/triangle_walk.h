#pragma once
// The attribute walker as a template, so that a span routine can be inlined into its row
// loop: the renderer's per-mode rasterizers instantiate it with their span. Only the .cpp
// files of render/ include this; RasterizeTriangle (raster.h) is the contract.
#include <cstdint>
#include <limits>
#include <utility>

#include "render/pixel_ops.h"
#include "render/raster.h"

namespace raster_detail {

// Three corners sorted top to bottom, never swapping corners on one row, so corners on one
// row keep their order: which of them is the middle one decides where the lower half
// restarts. (Three compare-exchanges give the same order as bubbling until nothing moves.)
inline void SortCorners(int32_t order[3], const ScreenPoint p[3])
{
    int32_t a = 0, b = 1, c = 2;
    if (p[a].y > p[b].y)
        std::swap(a, b);
    if (p[b].y > p[c].y)
        std::swap(b, c);
    if (p[a].y > p[b].y)
        std::swap(a, b);
    order[0] = a;
    order[1] = b;
    order[2] = c;
}

// 1 / n for the steps of edges and rows. Most rows and edges of an object's faces are short,
// so their reciprocals come from a table of the same floats the division gives (the table is
// computed by the compiler with correctly rounded division, as divss rounds), which takes the
// division's latency off the start of every row.
inline constexpr int32_t kReciprocalCount = 512;
struct ReciprocalTable {
    float value[kReciprocalCount];
};
inline constexpr ReciprocalTable kReciprocals = [] {
    ReciprocalTable t{};
    t.value[0] = std::numeric_limits<float>::infinity();
    for (int32_t n = 1; n < kReciprocalCount; ++n)
        t.value[n] = 1.0f / float(n);
    return t;
}();
inline float Reciprocal(int32_t n)
{
    return uint32_t(n) < uint32_t(kReciprocalCount) ? kReciprocals.value[n] : 1.0f / float(n);
}

// 22.10 fixed-point x step per row; only used for edges that span at least one row.
inline int32_t EdgeSlope(ScreenPoint from, ScreenPoint to)
{
    const int32_t dy = to.y - from.y;
    if (dy <= 0)
        return 0;
    return RoundToInt(1024.0f * float(to.x - from.x) / float(dy));
}

// RasterizeTriangle with the span routine given as a callable taking the SpanInput.
template <class Span>
[[gnu::always_inline]] inline void WalkTriangle(const TriangleInput& tri, const ScreenRegion& r,
                                                uint32_t tint, Span&& span)
{
    int32_t o[3];
    SortCorners(o, tri.p);
    const ScreenPoint A = tri.p[o[0]], B = tri.p[o[1]], C = tri.p[o[2]];
    if (A.y == C.y)
        return;

    const float invAC = Reciprocal(C.y - A.y);
    const int32_t slopeAC = EdgeSlope(A, C);
    const Float4 stepA_AC = (tri.a[o[2]] - tri.a[o[0]]) * invAC;
    const Float4 stepT_AC = (tri.t[o[2]] - tri.t[o[0]]) * invAC;

    int32_t x1 = A.x * 1024, x2 = A.x * 1024;
    Float4 a1 = tri.a[o[0]], a2 = a1;
    Float4 t1 = tri.t[o[0]], t2 = t1;

    SpanInput s;
    s.tint = tint;
    // Inlined into both halves' loops: a call per row costs as much as a small face's row.
    auto drawRow = [&](int32_t y) __attribute__((always_inline))
    {
        if (y < r.y0 || y >= r.y1)
            return;
        const int32_t c1 = x1 >> 10, c2 = x2 >> 10;
        if (c1 == c2)
            return;
        if (c1 < c2) {
            s.xl = c1, s.xr = c2, s.aL = a1, s.aR = a2, s.tL = t1, s.tR = t2;
        } else {
            s.xl = c2, s.xr = c1, s.aL = a2, s.aR = a1, s.tL = t2, s.tR = t1;
        }
        if (s.xl >= r.x1 || s.xr <= r.x0)
            return;
        s.y = y;
        span(s);
    };

    int32_t y = A.y;
    if (A.y < B.y) {
        const float invAB = Reciprocal(B.y - A.y);
        const int32_t slopeAB = EdgeSlope(A, B);
        const Float4 stepA_AB = (tri.a[o[1]] - tri.a[o[0]]) * invAB;
        const Float4 stepT_AB = (tri.t[o[1]] - tri.t[o[0]]) * invAB;
        for (; y < B.y; ++y) {
            drawRow(y);
            x1 += slopeAC, a1 += stepA_AC, t1 += stepT_AC;
            x2 += slopeAB, a2 += stepA_AB, t2 += stepT_AB;
        }
    }
    if (B.y < C.y) {
        const float invBC = Reciprocal(C.y - B.y);
        const int32_t slopeBC = EdgeSlope(B, C);
        const Float4 stepA_BC = (tri.a[o[2]] - tri.a[o[1]]) * invBC;
        const Float4 stepT_BC = (tri.t[o[2]] - tri.t[o[1]]) * invBC;
        x2 = B.x * 1024, a2 = tri.a[o[1]], t2 = tri.t[o[1]];
        for (; y < C.y; ++y) {
            drawRow(y);
            x1 += slopeAC, a1 += stepA_AC, t1 += stepT_AC;
            x2 += slopeBC, a2 += stepA_BC, t2 += stepT_BC;
        }
    }
}

// RasterizeDepthTriangle with the span given as a callable taking (xa, xb, y, za, zb).
// kOneRowShortcut: a triangle on one row gets at most its one span, from its top-left corner
// to its top-right one, without slopes (the visibility passes draw a million faces per
// image, most of them a pixel or two). The walk would call the span there only with an empty
// column range besides, which spans that clip their columns ignore.
template <bool kOneRowShortcut = false, class Span>
inline void WalkDepthTriangle(const ScreenPoint p[3], const float z[3], Span&& span)
{
    int32_t o[3];
    SortCorners(o, p);
    const ScreenPoint A = p[o[0]], B = p[o[1]], C = p[o[2]];
    if (A.y == C.y)
        return;
    if constexpr (kOneRowShortcut) {
        if (C.y - A.y == 1) {
            // With A above B both edges start at A, so the one row is empty.
            if (A.y == B.y)
                span(A.x, B.x, A.y, z[o[0]], z[o[1]]);
            return;
        }
    }
    const int32_t slopeAC = EdgeSlope(A, C);
    const float stepAC = (z[o[2]] - z[o[0]]) / float(C.y - A.y);
    int32_t x1 = A.x * 1024, x2 = A.x * 1024;
    float z1 = z[o[0]], z2 = z1;
    int32_t y = A.y;
    if (A.y < B.y) {
        const int32_t slopeAB = EdgeSlope(A, B);
        const float stepAB = (z[o[1]] - z[o[0]]) / float(B.y - A.y);
        for (; y < B.y; ++y) {
            span(x1 >> 10, x2 >> 10, y, z1, z2);
            x1 += slopeAC, z1 += stepAC;
            x2 += slopeAB, z2 += stepAB;
        }
    }
    if (B.y < C.y) {
        const int32_t slopeBC = EdgeSlope(B, C);
        const float stepBC = (z[o[2]] - z[o[1]]) / float(C.y - B.y);
        x2 = B.x * 1024, z2 = z[o[1]];
        for (; y < C.y; ++y) {
            span(x1 >> 10, x2 >> 10, y, z1, z2);
            x1 += slopeAC, z1 += stepAC;
            x2 += slopeBC, z2 += stepBC;
        }
    }
}

}  // namespace raster_detail
