#pragma once
// Per-pixel helpers shared by the lit spans (pixel_light_spans.cpp, transparency.cpp),
// inlined into their loops. Only those .cpp files include this.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "render/pixel_light_spans.h"
#include "render/pixel_ops.h"
#include "texture/lights.h"

namespace lit_detail {

inline Float4 Max4(Float4 a, Float4 b) { return Float4(_mm_max_ps(__m128(a), __m128(b))); }
inline Float4 Min4(Float4 a, Float4 b) { return Float4(_mm_min_ps(__m128(a), __m128(b))); }

inline Float4 Load4(const float v[4])
{
    Float4 r;
    std::memcpy(&r, v, sizeof r);
    return r;
}

// The bytes of a pixel as floats, lanes blue, green, red, fourth.
inline Float4 ByteChannels(uint32_t c)
{
    return Float4(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int32_t(c)))));
}

// The lights as the spans read them: the direction's components as scalars (a dot product
// of three is cheaper than a horizontal sum) and the colours as vectors.
struct LightVectors {
    float dx[kLightCount], dy[kLightCount], dz[kLightCount];
    Float4 diffuse[kLightCount], ambient[kLightCount], specular[kLightCount];
};
inline LightVectors LoadLights(const LightShade* shade)
{
    LightVectors l;
    for (int k = 0; k < kLightCount; ++k) {
        l.dx[k] = shade[k].direction[0];
        l.dy[k] = shade[k].direction[1];
        l.dz[k] = shade[k].direction[2];
        l.diffuse[k] = Load4(shade[k].diffuse);
        l.ambient[k] = Load4(shade[k].ambient);
        l.specular[k] = Load4(shade[k].specular);
    }
    return l;
}
inline float Dot(const LightVectors& l, int k, Float4 n)
{
    return l.dx[k] * n[0] + l.dy[k] * n[1] + l.dz[k] * n[2];
}
// d^(2^squarings) by exact repeated squaring.
template <int squarings>
inline float Power(float d)
{
    for (int i = 0; i < squarings; ++i)
        d *= d;
    return d;
}

// The lighting normal a / |a + p| with the approximate reciprocal square root (so p, the
// bump slope, changes the normal's length, not its direction). A zero length (a zero-area
// face's zero normal, or opposite normals interpolated through zero) gives the zero normal
// instead of NaN.
inline Float4 LightingNormal(Float4 a, Float4 p)
{
    const Float4 q = a + p;
    const float lengthSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(lengthSquared)));
    if (!(lengthSquared > 0.0f && r <= 3.0e38f))
        return Float4{};
    return a * r;
}

// The bilinearly filtered texel at (u, v) as floats 0..255: the position limited to the
// last texel of a row, its whole part taken toward minus infinity (a fraction below 0 would
// weight texels outside 0..1), indices wrapped with the texture's mask.
inline Float4 FilteredTexel(Float4 t, const SpanTargets& tg)
{
    const float last = float(tg.tex.rowBytes / 4 - 1);
    const __m128 uv = _mm_min_ps(_mm_setr_ps(t[0], t[1], 0.0f, 0.0f), _mm_set1_ps(last));
    const __m128 whole = _mm_floor_ps(uv);
    const __m128 frac = _mm_sub_ps(uv, whole);
    const float fu = _mm_cvtss_f32(frac), fv = _mm_cvtss_f32(_mm_shuffle_ps(frac, frac, 1));
    const __m128i wi = _mm_cvtps_epi32(whole);
    const int32_t iu = _mm_cvtsi128_si32(wi), iv = _mm_extract_epi32(wi, 1);
    const int32_t mask = tg.tex.mask, row = tg.tex.rowBytes / 4;
    const int32_t i = (int32_t(uint32_t(iv) << tg.tex.shift) + iu) & mask;
    const uint32_t* tex = tg.texture;
    return ByteChannels(tex[i]) * ((1.0f - fu) * (1.0f - fv)) +
           ByteChannels(tex[(i + 1) & mask]) * (fu * (1.0f - fv)) +
           ByteChannels(tex[(i + row) & mask]) * ((1.0f - fu) * fv) +
           ByteChannels(tex[(i + row + 1) & mask]) * (fu * fv);
}

// Lanes rounded to integers (the processor's rounding), as four 32-bit lanes.
inline __m128i RoundLanes(Float4 c) { return _mm_cvtps_epi32(__m128(c)); }
// Four 32-bit lanes saturated to bytes, packed into a pixel.
inline uint32_t PackLanes(__m128i i)
{
    const __m128i w = _mm_packs_epi32(i, i);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}
// The pixel plus v per byte, saturating at 255.
inline uint32_t AddSaturated(uint32_t pixel, uint32_t v)
{
    return uint32_t(_mm_cvtsi128_si32(
        _mm_adds_epu8(_mm_cvtsi32_si128(int32_t(pixel)), _mm_cvtsi32_si128(int32_t(v)))));
}

// A row's columns [xl, xr) inside [left, right) and the per-column steps; At(x) gives the
// values at column x from the unclipped left end.
struct LitRow {
    int32_t x0, xl, xr;
    Float4 aL, tL, da, dt;
    Float4 A(int32_t x) const { return aL + da * float(x - x0); }
    Float4 T(int32_t x) const { return tL + dt * float(x - x0); }
};
inline bool SetUpLitRow(LitRow& row, const SpanInput& s, int32_t left, int32_t right)
{
    row.x0 = s.xl;
    row.xl = std::max(s.xl, left);
    row.xr = std::min(s.xr, right);
    if (row.xl >= row.xr)
        return false;
    const float inv = 1.0f / float(s.xr - s.xl);
    row.aL = s.aL;
    row.tL = s.tL;
    row.da = (s.aR - s.aL) * inv;
    row.dt = (s.tR - s.tL) * inv;
    return true;
}

// The weight of a fragment by its layer (its depth's rank among the pixel's fragments),
// indexed by min(layer, 6). A fragment that matches no stored layer takes the last.
inline constexpr float kLayerWeights[7] = {1.1f, 0.65f, 0.45f, 0.30f, 0.23f, 0.20f, 0.10f};
inline constexpr int32_t kNoLayer = 6;

}  // namespace lit_detail
