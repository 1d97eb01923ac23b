#pragma once
// Per-pixel helpers shared by the lit spans (pixel_light_spans.cpp, transparency.cpp),
// inlined into their loops. Only those .cpp files include this.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "render/pixel_light_spans.h"
#include "render/pixel_ops.h"
#include "render/triangle_walk.h"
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
    const float inv = raster_detail::Reciprocal(s.xr - s.xl);  // 1 / n, as divided
    row.aL = s.aL;
    row.tL = s.tL;
    row.da = (s.aR - s.aL) * inv;
    row.dt = (s.tR - s.tL) * inv;
    return true;
}

// ---- Four pixels at once ----
// The lane forms below light four pixels of a row together, one pixel per lane, with one
// register per normal component or colour channel. Each lane goes through exactly the
// operations, in the same order, that the per-pixel helpers above apply to one pixel
// (_mm_rsqrt_ps gives each lane what _mm_rsqrt_ss gives one value), so a pixel's bytes do
// not depend on whether it is drawn in a group of four, alone, or by another region.

struct Lanes3 {
    __m128 x, y, z;
};

// Four AoS vectors as lanes: component c of vector i goes to lane i of out[c].
inline void Transpose(const Float4* v, __m128 out[4])
{
    __m128 r0 = __m128(v[0]), r1 = __m128(v[1]), r2 = __m128(v[2]), r3 = __m128(v[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    out[0] = r0, out[1] = r1, out[2] = r2, out[3] = r3;
}

inline __m128 LaneDot(const LaneLights& l, int k, const Lanes3& n)
{
    return _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(__m128(l.dx[k]), n.x), _mm_mul_ps(__m128(l.dy[k]), n.y)),
        _mm_mul_ps(__m128(l.dz[k]), n.z));
}
template <int squarings>
inline __m128 LanePower(__m128 d)
{
    for (int i = 0; i < squarings; ++i)
        d = _mm_mul_ps(d, d);
    return d;
}

// LightingNormal per lane; p (the bump slope) may be null for none. (a + 0 has the same
// squares as a, so skipping the sum changes nothing.)
inline Lanes3 LaneLightingNormal(const Lanes3& a, const Lanes3* p)
{
    Lanes3 q = a;
    if (p)
        q = {_mm_add_ps(a.x, p->x), _mm_add_ps(a.y, p->y), _mm_add_ps(a.z, p->z)};
    const __m128 lengthSquared =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(q.x, q.x), _mm_mul_ps(q.y, q.y)), _mm_mul_ps(q.z, q.z));
    const __m128 r = _mm_rsqrt_ps(lengthSquared);
    const __m128 ok = _mm_and_ps(_mm_cmpgt_ps(lengthSquared, _mm_setzero_ps()),
                                 _mm_cmple_ps(r, _mm_set1_ps(3.0e38f)));
    return {_mm_and_ps(_mm_mul_ps(a.x, r), ok), _mm_and_ps(_mm_mul_ps(a.y, r), ok),
            _mm_and_ps(_mm_mul_ps(a.z, r), ok)};
}

// The light of the glass and transparency modes for four lanes: per light, ambient +
// (front ? d^(2^squarings) specular : behind diffuse), the maximum over the lights, with
// behind = max(d, 0) when `clampBehind`, else d. (ambient + x is computed as x + ambient
// is: the sum does not depend on the order.)
// Rows mostly lie wholly in front or wholly behind, and a group there computes only that
// side's light (the values it would have blended out are never used).
enum class LitSides { kFront, kBack, kBoth };
template <int squarings, bool clampBehind, LitSides sides>
inline void SidedLightOf(const LaneLights& l, const Lanes3& n, __m128 front, __m128 accum[4])
{
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c)
        accum[c] = _mm_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < kLightCount; ++k) {
        const __m128 d = LaneDot(l, k, n);
        const __m128 s = sides == LitSides::kBack ? _mm_setzero_ps() : LanePower<squarings>(d);
        const __m128 behind = clampBehind ? _mm_max_ps(_mm_setzero_ps(), d) : d;
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m128 shine = _mm_mul_ps(__m128(l.specular[k][c]), s);
            const __m128 diffuse = _mm_mul_ps(__m128(l.diffuse[k][c]), behind);
            __m128 light;
            if constexpr (sides == LitSides::kFront)
                light = shine;
            else if constexpr (sides == LitSides::kBack)
                light = diffuse;
            else
                light = _mm_blendv_ps(diffuse, shine, front);
            accum[c] = _mm_max_ps(accum[c], _mm_add_ps(light, __m128(l.ambient[k][c])));
        }
    }
}
// The same for the `count` (1 to 4) lanes of a group, choosing the sides they need.
template <int squarings, bool clampBehind>
[[gnu::always_inline]] inline void SidedLight(const LaneLights& l, const Lanes3& n, __m128 front,
                                              int32_t count, __m128 accum[4])
{
    const int32_t lanes = (1 << count) - 1, bits = _mm_movemask_ps(front) & lanes;
    if (bits == lanes)
        SidedLightOf<squarings, clampBehind, LitSides::kFront>(l, n, front, accum);
    else if (bits == 0)
        SidedLightOf<squarings, clampBehind, LitSides::kBack>(l, n, front, accum);
    else
        SidedLightOf<squarings, clampBehind, LitSides::kBoth>(l, n, front, accum);
}

// Byte `channel` of four pixels as floats.
inline __m128 LaneChannel(__m128i pixels, int channel)
{
    const int8_t c = int8_t(channel), z = int8_t(0x80);
    return _mm_cvtepi32_ps(
        _mm_shuffle_epi8(pixels, _mm_setr_epi8(c, z, z, z, int8_t(4 + c), z, z, z, int8_t(8 + c), z,
                                               z, z, int8_t(12 + c), z, z, z)));
}

// The texels at index[k] and index[k] + 1, then at index[k + 1] and index[k + 1] + 1: two
// neighbours in memory per lane, loaded at once (texels are 4-byte aligned only).
[[gnu::always_inline]] inline __m128 TexelPairs(const uint32_t* tex, const int32_t* index,
                                                int32_t k)
{
    int64_t low, high;
    std::memcpy(&low, tex + index[k], sizeof low);
    std::memcpy(&high, tex + index[k + 1], sizeof high);
    return _mm_castsi128_ps(_mm_insert_epi64(_mm_cvtsi64_si128(low), high, 1));
}

// The texels at `first` and at (first + 1) & mask of four lanes. Where no lane's first is
// the texture's last texel, the two are neighbours in memory and each lane loads both at
// once.
[[gnu::always_inline]] inline void LaneTexelPairs(const uint32_t* tex, __m128i first, int32_t mask,
                                                  __m128i& at, __m128i& next)
{
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), first);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(first, _mm_set1_epi32(mask))) == 0) {
        const __m128 low = TexelPairs(tex, i, 0), high = TexelPairs(tex, i, 2);
        at = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        next = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        return;
    }
    at = _mm_setr_epi32(int32_t(tex[i[0]]), int32_t(tex[i[1]]), int32_t(tex[i[2]]),
                        int32_t(tex[i[3]]));
    next = _mm_setr_epi32(int32_t(tex[(i[0] + 1) & mask]), int32_t(tex[(i[1] + 1) & mask]),
                          int32_t(tex[(i[2] + 1) & mask]), int32_t(tex[(i[3] + 1) & mask]));
}

// FilteredTexel per lane: the four channels of the filtered texels at (u, v).
[[gnu::always_inline]] inline void LaneFilteredTexel(__m128 u, __m128 v, const SpanTargets& tg,
                                                     __m128 out[4])
{
    const __m128 last = _mm_set1_ps(float(tg.tex.rowBytes / 4 - 1));
    const __m128 cu = _mm_min_ps(u, last), cv = _mm_min_ps(v, last);
    const __m128 wu = _mm_floor_ps(cu), wv = _mm_floor_ps(cv);
    const __m128 fu = _mm_sub_ps(cu, wu), fv = _mm_sub_ps(cv, wv);
    const __m128i iu = _mm_cvtps_epi32(wu), iv = _mm_cvtps_epi32(wv);
    const __m128i mask = _mm_set1_epi32(tg.tex.mask);
    const __m128i i00 =
        _mm_and_si128(_mm_add_epi32(_mm_sll_epi32(iv, _mm_cvtsi32_si128(tg.tex.shift)), iu), mask);
    const __m128i i01 =
        _mm_and_si128(_mm_add_epi32(i00, _mm_set1_epi32(tg.tex.rowBytes / 4)), mask);
    // (i00 + row + 1) & mask is (i01 + 1) & mask: the mask keeps the low bits of a power of 2.
    __m128i texels[4];
    LaneTexelPairs(tg.texture, i00, tg.tex.mask, texels[0], texels[1]);
    LaneTexelPairs(tg.texture, i01, tg.tex.mask, texels[2], texels[3]);
    const __m128 oneF = _mm_set1_ps(1.0f);
    const __m128 gu = _mm_sub_ps(oneF, fu), gv = _mm_sub_ps(oneF, fv);
    const __m128 w[4] = {_mm_mul_ps(gu, gv), _mm_mul_ps(fu, gv), _mm_mul_ps(gu, fv),
                         _mm_mul_ps(fu, fv)};
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        __m128 sum = _mm_mul_ps(LaneChannel(texels[0], c), w[0]);
#pragma GCC unroll 4
        for (int k = 1; k < 4; ++k)
            sum = _mm_add_ps(sum, _mm_mul_ps(LaneChannel(texels[k], c), w[k]));
        out[c] = sum;
    }
}

// Four pixels from their rounded channel lanes: each value saturated to a byte as PackLanes
// does (signed to 16 bits, then unsigned to 8).
inline __m128i PackLanePixels(const __m128i c[4])
{
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(c[0], c[1]), _mm_packs_epi32(c[2], c[3]));
    // b0 b1 b2 b3 g0 .. r0 .. f0 ..  ->  b0 g0 r0 f0 b1 g1 r1 f1 ..
    return _mm_shuffle_epi8(bytes,
                            _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// The weight of a fragment by its layer (its depth's rank among the pixel's fragments),
// indexed by min(layer, 6). A fragment that matches no stored layer takes the last.
inline constexpr float kLayerWeights[7] = {1.1f, 0.65f, 0.45f, 0.30f, 0.23f, 0.20f, 0.10f};
inline constexpr int32_t kNoLayer = 6;

}  // namespace lit_detail
