#pragma once
// The basic span routines: flat, nearest-depth, shaded and textured, and the normal span of
// the mesh analyses; and the bilinear texel filter of the textured spans.
//
// Depth test conventions: the colour spans draw where z <= stored depth, so with equal
// depths a later face overwrites an earlier one; DepthMinSpan keeps the first (z < stored).
#include <cstdint>

#include "render/raster.h"

// Data of FlatSpan: a value buffer and a depth buffer with `width` entries per row, and the
// rows y0 .. y1 - 1 it may write.
struct FlatSpanData {
    uint32_t* values;
    float* depth;
    int32_t width;
    int32_t y0, y1;
};
// Writes the constant value and z where z <= depth, clipped to the rows of the data and to
// columns 0 .. width - 1.
void FlatSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
              const void* data);
// The same with the fixed rows 0 .. 999 (the 1000 x 1000 buffers of the mesh analyses),
// ignoring y0 and y1 of the data.
void FlatSpanFixedRows(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                       const void* data);

// RasterizeDepthTriangle with FlatSpan built in: the same pixels without a call per row.
void FlatTriangle(const ScreenPoint p[3], const float z[3], uint32_t value,
                  const FlatSpanData& data);

// Data of DepthMinSpan: a float buffer with `width` floats per row, written inside region.
struct DepthMinSpanData {
    float* target;
    int32_t width;
    ScreenRegion region;
};
// Stores z where z < target (strictly nearer), clipped to the region.
void DepthMinSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                  const void* data);

// The shaded spans (attribute = colour blue, green, red, 0 as floats 0..255; t = u, v, z):
// depth-tested against targets.depth, clipped to the view's columns (bands are full width).
// "Spot light" and "Gouraud Shading": the colour rounded and saturated.
void ColorSpan(const SpanInput& span, const SpanTargets& targets);
// "Texture Maping": BilinearTexel8 of (u, v).
void TexturedSpan(const SpanInput& span, const SpanTargets& targets);
// "Gouraud Shading and Texture Mapping": texel channel * rounded colour channel >> 8.
void ColorTexturedSpan(const SpanInput& span, const SpanTargets& targets);

// RasterizeTriangle with the three shaded spans built in.
void ColorTriangle(const TriangleInput& triangle, const SpanTargets& targets, uint32_t tint);
void TexturedTriangle(const TriangleInput& triangle, const SpanTargets& targets, uint32_t tint);
void ColorTexturedTriangle(const TriangleInput& triangle, const SpanTargets& targets,
                           uint32_t tint);

// The mesh analyses' span: attribute = normal, t = (., ., z); clipped to the region, whose
// columns start at 0; the buffers have region.x1 entries per row. Where z < stored depth
// (or, with targets.farSurface, where it is not), stores z and the unit normal (3 floats).
void NormalSpan(const SpanInput& span, const SpanTargets& targets);

// The bilinearly filtered texel at (u, v) with integer weights (each weight * 255, rounded):
// channel = (t00 w00 + t10 w10 + t01 w01 + t11 w11) >> 8. Indices wrap linearly with the
// mask, so at the last column the right-hand pair comes from the first column of the next
// row, and at the last row the lower pair from the first row.
uint32_t BilinearTexel8(float u, float v, const uint32_t* texture, TexParams tex);

// The same filter in floats for the per-pixel lighting spans: weights from the fractions
// (fu, fv), the four texels' channels as floats 0..255 in lanes blue, green, red, fourth.
Float4 BilinearTexel(float fu, float fv, uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11);
