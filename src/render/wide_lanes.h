#pragma once
// Helpers of the eight-lane forms, for processors with AVX2 (WideLanesAvailable): each is
// compiled for AVX2 alone and inlined into a function that is, so the rest of the program
// keeps running where there is none. The 256-bit forms of the instructions the four-lane
// forms use give each lane the same result (rsqrt included), so a frame's bytes do not
// depend on the width. Only the .cpp files of render/ include this.
#include <immintrin.h>

#include <cstdint>

#include "render/lit_pixel.h"
#include "render/raster.h"

#define VESKARO_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace wide_detail {

VESKARO_WIDE __m256 WideSplat(const float& v) { return _mm256_broadcast_ss(&v); }

// Four registers, each two values of four components (lanes 0-3 one value, 4-7 another),
// turned into the four components of both: v[c] lane j is component c of value j of the
// low half, or of the high half for lanes 4 to 7 (as _MM_TRANSPOSE4_PS in each half).
VESKARO_WIDE void WideTranspose(__m256 v[4])
{
    const __m256 a = _mm256_unpacklo_ps(v[0], v[1]), b = _mm256_unpacklo_ps(v[2], v[3]);
    const __m256 c = _mm256_unpackhi_ps(v[0], v[1]), d = _mm256_unpackhi_ps(v[2], v[3]);
    v[0] = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0));
    v[1] = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 3, 2));
    v[2] = _mm256_shuffle_ps(c, d, _MM_SHUFFLE(1, 0, 1, 0));
    v[3] = _mm256_shuffle_ps(c, d, _MM_SHUFFLE(3, 2, 3, 2));
}

// Eight values (values[j] in lane j) as their four components.
VESKARO_WIDE void WideLoadTransposed(const Float4* values, __m256 v[4])
{
#pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k)
        v[k] = _mm256_set_m128(__m128(values[4 + k]), __m128(values[k]));
    WideTranspose(v);
}

// The texels at `first` and at (first + 1) & mask of eight lanes (LaneTexelPairs in
// render/lit_pixel.h for four).
VESKARO_WIDE void WideTexelPairs(const uint32_t* tex, __m256i first, int32_t mask, __m256i& at,
                                 __m256i& next)
{
    alignas(32) int32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), first);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(first, _mm256_set1_epi32(mask))) == 0) {
        using lit_detail::TexelPairs;
        const __m256 low = _mm256_set_m128(TexelPairs(tex, i, 4), TexelPairs(tex, i, 0));
        const __m256 high = _mm256_set_m128(TexelPairs(tex, i, 6), TexelPairs(tex, i, 2));
        at = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        next = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        return;
    }
    alignas(32) uint32_t a[8], b[8];
    for (int32_t k = 0; k < 8; ++k) {
        a[k] = tex[i[k]];
        b[k] = tex[(i[k] + 1) & mask];
    }
    at = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
    next = _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
}

struct Wide3 {
    __m256 x, y, z;
};

// LaneLightingNormal for eight lanes; p (the bump slope) may be null for none.
VESKARO_WIDE Wide3 WideLightingNormal(const Wide3& a, const Wide3* p)
{
    Wide3 q = a;
    if (p)
        q = {_mm256_add_ps(a.x, p->x), _mm256_add_ps(a.y, p->y), _mm256_add_ps(a.z, p->z)};
    const __m256 lengthSquared = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(q.x, q.x), _mm256_mul_ps(q.y, q.y)), _mm256_mul_ps(q.z, q.z));
    const __m256 r = _mm256_rsqrt_ps(lengthSquared);
    const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(lengthSquared, _mm256_setzero_ps(), _CMP_GT_OS),
                                    _mm256_cmp_ps(r, _mm256_set1_ps(3.0e38f), _CMP_LE_OS));
    return {_mm256_and_ps(_mm256_mul_ps(a.x, r), ok), _mm256_and_ps(_mm256_mul_ps(a.y, r), ok),
            _mm256_and_ps(_mm256_mul_ps(a.z, r), ok)};
}

// LightShade direction k dotted with n, as LaneDot.
VESKARO_WIDE __m256 WideDot(const LightShade& l, const Wide3& n)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(WideSplat(l.direction[0]), n.x),
                                       _mm256_mul_ps(WideSplat(l.direction[1]), n.y)),
                         _mm256_mul_ps(WideSplat(l.direction[2]), n.z));
}

// SidedLightOf for eight lanes (the lights read from their records, splatted as used).
template <int squarings, bool clampBehind, lit_detail::LitSides sides>
VESKARO_WIDE void WideSidedLightOf(const LightShade* shade, const Wide3& n, __m256 front,
                                   __m256 accum[4])
{
    using lit_detail::LitSides;
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c)
        accum[c] = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < kLightCount; ++k) {
        const LightShade& l = shade[k];
        const __m256 d = WideDot(l, n);
        __m256 s = _mm256_setzero_ps();
        if constexpr (sides != LitSides::kBack) {
            s = d;
            for (int i = 0; i < squarings; ++i)
                s = _mm256_mul_ps(s, s);
        }
        const __m256 behind = clampBehind ? _mm256_max_ps(_mm256_setzero_ps(), d) : d;
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m256 shine = _mm256_mul_ps(WideSplat(l.specular[c]), s);
            const __m256 diffuse = _mm256_mul_ps(WideSplat(l.diffuse[c]), behind);
            __m256 light;
            if constexpr (sides == LitSides::kFront)
                light = shine;
            else if constexpr (sides == LitSides::kBack)
                light = diffuse;
            else
                light = _mm256_blendv_ps(diffuse, shine, front);
            accum[c] = _mm256_max_ps(accum[c], _mm256_add_ps(light, WideSplat(l.ambient[c])));
        }
    }
}
// SidedLight for the `count` (1 to 8) lanes of a group.
template <int squarings, bool clampBehind>
VESKARO_WIDE void WideSidedLight(const LightShade* shade, const Wide3& n, __m256 front,
                                 int32_t count, __m256 accum[4])
{
    using lit_detail::LitSides;
    const int32_t lanes = (1 << count) - 1, bits = _mm256_movemask_ps(front) & lanes;
    if (bits == lanes)
        WideSidedLightOf<squarings, clampBehind, LitSides::kFront>(shade, n, front, accum);
    else if (bits == 0)
        WideSidedLightOf<squarings, clampBehind, LitSides::kBack>(shade, n, front, accum);
    else
        WideSidedLightOf<squarings, clampBehind, LitSides::kBoth>(shade, n, front, accum);
}

// Byte `channel` of eight pixels as floats (LaneChannel).
VESKARO_WIDE __m256 WideChannel(__m256i pixels, int channel)
{
    const int8_t c = int8_t(channel), z = int8_t(0x80);
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(c, z, z, z, int8_t(4 + c), z, z, z, int8_t(8 + c), z, z, z,
                                 int8_t(12 + c), z, z, z, c, z, z, z, int8_t(4 + c), z, z, z,
                                 int8_t(8 + c), z, z, z, int8_t(12 + c), z, z, z)));
}

// LaneFilteredTexel for eight lanes.
VESKARO_WIDE void WideFilteredTexel(__m256 u, __m256 v, const SpanTargets& tg, __m256 out[4])
{
    const __m256 last = _mm256_set1_ps(float(tg.tex.rowBytes / 4 - 1));
    const __m256 cu = _mm256_min_ps(u, last), cv = _mm256_min_ps(v, last);
    const __m256 wu = _mm256_floor_ps(cu), wv = _mm256_floor_ps(cv);
    const __m256 fu = _mm256_sub_ps(cu, wu), fv = _mm256_sub_ps(cv, wv);
    const __m256i iu = _mm256_cvtps_epi32(wu), iv = _mm256_cvtps_epi32(wv);
    const __m256i mask = _mm256_set1_epi32(tg.tex.mask);
    const __m256i i00 = _mm256_and_si256(
        _mm256_add_epi32(_mm256_sll_epi32(iv, _mm_cvtsi32_si128(tg.tex.shift)), iu), mask);
    const __m256i i01 =
        _mm256_and_si256(_mm256_add_epi32(i00, _mm256_set1_epi32(tg.tex.rowBytes / 4)), mask);
    __m256i texels[4];
    WideTexelPairs(tg.texture, i00, tg.tex.mask, texels[0], texels[1]);
    WideTexelPairs(tg.texture, i01, tg.tex.mask, texels[2], texels[3]);
    const __m256 oneF = _mm256_set1_ps(1.0f);
    const __m256 gu = _mm256_sub_ps(oneF, fu), gv = _mm256_sub_ps(oneF, fv);
    const __m256 w[4] = {_mm256_mul_ps(gu, gv), _mm256_mul_ps(fu, gv), _mm256_mul_ps(gu, fv),
                         _mm256_mul_ps(fu, fv)};
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        __m256 sum = _mm256_mul_ps(WideChannel(texels[0], c), w[0]);
#pragma GCC unroll 4
        for (int k = 1; k < 4; ++k)
            sum = _mm256_add_ps(sum, _mm256_mul_ps(WideChannel(texels[k], c), w[k]));
        out[c] = sum;
    }
}

// PackLanePixels in each half of eight lanes: the pixels of lanes 0 to 7.
VESKARO_WIDE __m256i WidePackPixels(const __m256i c[4])
{
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packs_epi32(c[0], c[1]), _mm256_packs_epi32(c[2], c[3]));
    return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7,
                                                       11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10,
                                                       14, 3, 7, 11, 15));
}

}  // namespace wide_detail
