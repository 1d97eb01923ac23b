#pragma once
// The environment-mapped shading modes: each pixel looks up the spot-light map with
// coordinates (eu, ev) = (255 nx + 255, 255 ny + 255) of the interpolated view-space normal,
// optionally moved by the slope of the bump map and optionally multiplied by the texture.
//
// Span contract as in raster.h: attribute lanes 0 and 1 hold (eu, ev), t holds (u, v, z).
// Lookups take the nearest texel (no filtering), every index is formed with the texture's
// shift and mask (so in "small texture mode" the spot-light map is indexed with 32-texel
// rows too), depth is tested with z <= stored, and columns are clipped to the view.
#include "render/raster.h"

// "Spherical Environment Mapping": pixel = spot-light map texel at (eu, ev).
void EnvSpan(const SpanInput& span, const SpanTargets& targets);
// "Bump Mapping": with t the texel index of (u, v) and h the bump map, gx = h[t+1] - h[t-1]
// and gy = h[t+row] - h[t-row]; pixel = spot-light map texel at row ev + gx, column eu + gy.
void BumpSpan(const SpanInput& span, const SpanTargets& targets);
// "Double Texture Mapping": spot-light texel at (eu, ev) times the texel at (u, v), per byte
// (a * b) >> 8.
void DoubleTextureSpan(const SpanInput& span, const SpanTargets& targets);
// "Bump and Texture Mapping Pararell": the bumped spot-light texel times the texel at (u, v).
void BumpTextureSpan(const SpanInput& span, const SpanTargets& targets);

// RasterizeTriangle with each of the four spans built in.
void EnvTriangle(const TriangleInput& triangle, const SpanTargets& targets, uint32_t tint);
void BumpTriangle(const TriangleInput& triangle, const SpanTargets& targets, uint32_t tint);
void DoubleTextureTriangle(const TriangleInput& triangle, const SpanTargets& targets,
                           uint32_t tint);
void BumpTextureTriangle(const TriangleInput& triangle, const SpanTargets& targets, uint32_t tint);

// The bump slope of the per-pixel lighting modes at texture position (u, v): the height map
// `bumpMap` (512 x 512) differentiated at the four texels around (u, v) clamped to 2..510,
// each difference (left minus right, above minus below) taken as a signed byte, weighted
// bilinearly; returns 0.0043 times (gx, gy, 0, 0). Every index wraps over the map with
// 0x3FFFF, as the bump spans do, so the last rows read the first ones instead of past the
// map. A NaN coordinate counts as 2.
Float4 BumpPerturbation(const uint8_t* bumpMap, float u, float v);
