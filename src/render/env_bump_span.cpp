#include "render/env_bump_span.h"

#include <algorithm>

#include "render/pixel_ops.h"
#include "render/triangle_walk.h"

namespace {

enum class EnvKind { kEnv, kBump, kDouble, kBumpTexture };

// `tex` is given apart from the targets so that the triangles of the 512 x 512 texture can
// pass it as constants: the shift and mask then take no registers in the pixel loop.
template <EnvKind kind>
[[gnu::always_inline]] inline void EnvBumpSpan(const SpanInput& s, const SpanTargets& tg,
                                               TexParams tex)
{
    const float inv = raster_detail::Reciprocal(s.xr - s.xl);
    const Float4 da = (s.aR - s.aL) * inv, dt = (s.tR - s.tL) * inv;
    Float4 a = s.aL, t = s.tL;
    int32_t xl = s.xl;
    if (xl < 0) {
        a += da * float(-xl);
        t += dt * float(-xl);
        xl = 0;
    }
    const int32_t xr = std::min(s.xr, tg.width);
    const size_t base = size_t(s.y) * size_t(tg.width);
    uint32_t* color = tg.color + base;
    float* depth = tg.depth + base;
    // Indices as unsigned: masked, they are never negative, and 32-bit unsigned indices
    // need no sign extension before each load.
    const uint32_t shift = uint32_t(tex.shift), mask = uint32_t(tex.mask),
                   row = uint32_t(tex.rowBytes / 4);
    const uint32_t* env = tg.envMap;
    const uint32_t* texture = tg.texture;
    const uint8_t* h = tg.bumpMap;
    for (int32_t x = xl; x < xr; ++x, a += da, t += dt) {
        const float z = t[2];
        if (z > depth[x])
            continue;
        depth[x] = z;
        // Both lanes rounded at once, as RoundToInt rounds each (to nearest, ties to even).
        const __m128i ea = _mm_cvtps_epi32(__m128(a));
        const uint32_t teu = uint32_t(_mm_cvtsi128_si32(ea)),
                       tev = uint32_t(_mm_extract_epi32(ea, 1));
        if constexpr (kind == EnvKind::kEnv) {
            color[x] = env[((tev << shift) + teu) & mask];
            continue;
        }
        const __m128i et = _mm_cvtps_epi32(__m128(t));
        const uint32_t tu = uint32_t(_mm_cvtsi128_si32(et)),
                       tv = uint32_t(_mm_extract_epi32(et, 1));
        const uint32_t ti = ((tv << shift) + tu) & mask;
        if constexpr (kind == EnvKind::kDouble) {
            const uint32_t e = env[((tev << shift) + teu) & mask];
            color[x] = ModulateBytes(e, texture[ti]);
        } else {
            // note: the horizontal height difference moves the row of the lookup and the
            // vertical one the column.
            const uint32_t gx = uint32_t(h[(ti + 1) & mask]) - uint32_t(h[(ti - 1) & mask]);
            const uint32_t gy = uint32_t(h[(ti + row) & mask]) - uint32_t(h[(ti - row) & mask]);
            const uint32_t e = env[(((tev + gx) << shift) + (teu + gy)) & mask];
            if constexpr (kind == EnvKind::kBump)
                color[x] = e;
            else
                color[x] = ModulateBytes(e, texture[ti]);
        }
    }
}

// The same choice as WalkTextured in render/spans.cpp, written out here: walking both
// through one shared template made mode 8 on the heart 4 to 6 % slower (the pixel loop's
// registers came out worse).
template <EnvKind kind>
void EnvBumpTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    const TexParams tex = tg.tex;
    if (tex == kTextureParams) {
        raster_detail::WalkTriangle(
            tri, tg.region, tint, [&](const SpanInput& s) __attribute__((always_inline)) {
                EnvBumpSpan<kind>(s, tg, kTextureParams);
            });
    } else {
        raster_detail::WalkTriangle(
            tri, tg.region, tint, [&](const SpanInput& s) __attribute__((always_inline)) {
                EnvBumpSpan<kind>(s, tg, tex);
            });
    }
}

}  // namespace

void EnvSpan(const SpanInput& s, const SpanTargets& tg)
{
    EnvBumpSpan<EnvKind::kEnv>(s, tg, tg.tex);
}
void BumpSpan(const SpanInput& s, const SpanTargets& tg)
{
    EnvBumpSpan<EnvKind::kBump>(s, tg, tg.tex);
}
void DoubleTextureSpan(const SpanInput& s, const SpanTargets& tg)
{
    EnvBumpSpan<EnvKind::kDouble>(s, tg, tg.tex);
}
void BumpTextureSpan(const SpanInput& s, const SpanTargets& tg)
{
    EnvBumpSpan<EnvKind::kBumpTexture>(s, tg, tg.tex);
}

void EnvTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    EnvBumpTriangle<EnvKind::kEnv>(tri, tg, tint);
}
void BumpTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    EnvBumpTriangle<EnvKind::kBump>(tri, tg, tint);
}
void DoubleTextureTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    EnvBumpTriangle<EnvKind::kDouble>(tri, tg, tint);
}
void BumpTextureTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    EnvBumpTriangle<EnvKind::kBumpTexture>(tri, tg, tint);
}

Float4 BumpPerturbation(const uint8_t* h, float u, float v)
{
    constexpr int32_t kMask = 0x3FFFF, kRow = 512;
    const float cu = ClampFloat(u, 2.0f, 510.0f), cv = ClampFloat(v, 2.0f, 510.0f);
    const int32_t iu = int32_t(cu), iv = int32_t(cv);
    const float fu = cu - float(iu), fv = cv - float(iv);
    const int32_t b = iu + kRow * iv;
    const int32_t corner[4] = {b, b + 1, b + kRow, b + kRow + 1};
    const float weight[4] = {(1.0f - fu) * (1.0f - fv), fu * (1.0f - fv), (1.0f - fu) * fv,
                             fu * fv};
    float gx = 0.0f, gy = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const int32_t c = corner[k];
        const int8_t hx = int8_t(uint8_t(h[(c - 1) & kMask] - h[(c + 1) & kMask]));
        const int8_t hy = int8_t(uint8_t(h[(c - kRow) & kMask] - h[(c + kRow) & kMask]));
        gx += weight[k] * float(hx);
        gy += weight[k] * float(hy);
    }
    return Float4{0.0043f * gx, 0.0043f * gy, 0.0f, 0.0f};
}
