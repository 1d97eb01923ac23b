#pragma once
// The two triangle walkers every filled drawing of the view goes through, and the contract
// between a walker and the span routine it hands each pixel row to.
//
// Screen space: x grows to the right, y is the row of the view buffers, z is depth and a
// smaller z is nearer. The walkers step x in 22.10 fixed point from the top vertex without
// a sub-pixel pre-step; a triangle covers rows top.y .. bottom.y - 1 (the bottom row is never
// drawn, so two triangles sharing a horizontal edge do not overdraw it), and a row covers
// columns xl .. xr - 1 (the right end belongs to the neighbour, so a shared edge is drawn
// once).
#include <cstdint>

// Four floats stepped with one addition: a colour (blue, green, red, 0), a normal, or the
// texture coordinates and depth (u, v, z, 0).
typedef float Float4 __attribute__((vector_size(16)));

// The rectangle one worker draws: rows y0 .. y1 - 1, columns x0 .. x1 - 1.
struct ScreenRegion {
    int32_t y0, y1, x0, x1;
};

// How a texel index is formed: ((v << shift) + u) AND mask; rowBytes / 4 texels per row.
struct TexParams {
    int32_t shift, rowBytes, mask;
    bool operator==(const TexParams&) const = default;
};
inline constexpr TexParams kTextureParams{9, 2048, 0x3FFFF};    // the 512 x 512 texture
inline constexpr TexParams kSmallTextureParams{5, 128, 0x3FF};  // the 32 x 32 small texture

// A walker vertex: x and y rounded to the nearest integer (ties to even) and saturated to
// the int16 range, so that far-off vertices cannot overflow the fixed-point edges.
struct ScreenPoint {
    int32_t x, y;
};
// (ToScreenPoint, which makes one, is in pixel_ops.h: inlined into the per-vertex loops.)

// Everything a span routine may read or write besides its row: the view buffers (width
// pixels per row), the worker's region, the texture and the maps of the environment modes.
struct SpanTargets {
    uint32_t* color = nullptr;
    float* depth = nullptr;
    float* normals = nullptr;  // three floats per pixel (NormalSpan only)
    int32_t width = 0;
    ScreenRegion region{};
    const uint32_t* texture = nullptr;
    TexParams tex = kTextureParams;
    const uint32_t* envMap = nullptr;  // the spot-light map
    const uint8_t* bumpMap = nullptr;
    bool farSurface = false;  // NormalSpan: keep the farthest fragment instead
};

// One row handed to a span routine: columns xl .. xr - 1 with xl < xr before clipping, the
// attribute vectors and (u, v, z, 0) at both ends, and the face's tint.
struct SpanInput {
    int32_t xl, xr, y;
    Float4 aL, aR;
    Float4 tL, tR;
    uint32_t tint;
};
// Clips the row horizontally itself (to the view or the region, as each routine says),
// steps every value by (right - left) / (xr - xl) and advances the left values by the
// amount clipped away.
using SpanRoutine = void (*)(const SpanInput& span, const SpanTargets& targets);

struct TriangleInput {
    ScreenPoint p[3];
    Float4 a[3];  // attribute vector per corner
    Float4 t[3];  // (u, v, z, 0) per corner
};

// Calls span once for every row of the triangle inside targets.region whose span is not
// empty and overlaps the region's columns.
void RasterizeTriangle(const TriangleInput& triangle, SpanRoutine span, const SpanTargets& targets,
                       uint32_t tint);

// A walker with its span routine built in (the renderer's per-mode rasterizers): the same
// pixels as RasterizeTriangle with that span, without a call per row.
using TriangleRasterizer = void (*)(const TriangleInput& triangle, const SpanTargets& targets,
                                    uint32_t tint);

// Depth-only spans: two unordered end columns xa, xb with their depths, the face's constant
// value and the routine's own data. The routine returns at once when xa = xb, orders the
// ends, and does all clipping itself.
using DepthSpanRoutine = void (*)(int32_t xa, int32_t xb, int32_t y, float za, float zb,
                                  uint32_t value, const void* data);

// Walks like RasterizeTriangle with depth as the only attribute and no clipping at all:
// every row from the top vertex to the one above the bottom vertex goes to span.
void RasterizeDepthTriangle(const ScreenPoint p[3], const float z[3], DepthSpanRoutine span,
                            uint32_t value, const void* data);
