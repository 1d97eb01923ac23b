#pragma once
// Small per-pixel helpers of the span routines, inlined into their loops.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/raster.h"

// Round to nearest, ties to even (the processor's default mode). Values outside the int32
// range give INT32_MIN instead of undefined behaviour.
inline int32_t RoundToInt(float x) { return _mm_cvt_ss2si(_mm_set_ss(x)); }

// x limited to [lo, hi]; NaN gives lo. (std::fmin and std::fmax are library calls here.)
inline float ClampFloat(float x, float lo, float hi)
{
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(x), _mm_set_ss(lo)), _mm_set_ss(hi)));
}

// The walker vertex at (x, y). Clamped as floats first, so that a far-off or NaN value
// cannot overflow.
inline ScreenPoint ToScreenPoint(float x, float y)
{
    return {RoundToInt(ClampFloat(x, -32768.0f, 32767.0f)),
            RoundToInt(ClampFloat(y, -32768.0f, 32767.0f))};
}

// The four lanes rounded and saturated to 0..255, packed into one pixel (lane 0 the lowest
// byte: blue).
inline uint32_t PackColor(Float4 c)
{
    const __m128i i = _mm_cvtps_epi32(__m128(c));
    const __m128i w = _mm_packs_epi32(i, i);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}

// Per byte (a * b) >> 8 over all four bytes.
inline uint32_t ModulateBytes(uint32_t a, uint32_t b)
{
    const __m128i wa = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int32_t(a)));
    const __m128i wb = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int32_t(b)));
    const __m128i product = _mm_srli_epi16(_mm_mullo_epi16(wa, wb), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(product, product)));
}

inline Float4 Splat4(float x) { return Float4{x, x, x, x}; }

// count 32-bit words set to value, 16 bytes at a time (the compiler's -O2 leaves std::fill
// of words scalar).
inline void Fill32(void* start, size_t count, uint32_t value)
{
    uint32_t* p = static_cast<uint32_t*>(start);
    const __m128i v = _mm_set1_epi32(int32_t(value));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), v);
    }
    for (; i < count; ++i)
        p[i] = value;
}

// The four texels from (iu, iv) (wrapped with the mask) weighted by the four integer
// weights w00 w10 w01 w11 of `w` (as 32-bit lanes), >> 8: the channels as the low four
// 16-bit words (each 0 to 255, as the weights sum to at most 257). A texel and its right
// neighbour are one 8-byte load, except at the texture's last texel (where the neighbour is
// the first); one byte shuffle spreads the pair's channels into the words each multiply-add
// weighs.
[[gnu::always_inline]] inline __m128i BlendTexelWords8(const uint32_t* texture, TexParams tex,
                                                       int32_t iu, int32_t iv, __m128i w)
{
    const __m128i w16 = _mm_packs_epi32(w, w);                  // as words
    const __m128i upperWeights = _mm_shuffle_epi32(w16, 0x00);  // w00 w10 repeated
    const __m128i lowerWeights = _mm_shuffle_epi32(w16, 0x55);  // w01 w11 repeated
    const int32_t i = (int32_t(uint32_t(iv) << tex.shift) + iu) & tex.mask;
    const int32_t j = (i + tex.rowBytes / 4) & tex.mask;
    __m128i pairs;  // texels i, i + 1, j, j + 1
    if (i != tex.mask && j != tex.mask) {
        int64_t upper, lower;
        std::memcpy(&upper, texture + i, sizeof upper);
        std::memcpy(&lower, texture + j, sizeof lower);
        pairs = _mm_insert_epi64(_mm_cvtsi64_si128(upper), lower, 1);
    } else {
        pairs = _mm_setr_epi32(int32_t(texture[i]), int32_t(texture[(i + 1) & tex.mask]),
                               int32_t(texture[j]), int32_t(texture[(j + 1) & tex.mask]));
    }
    // Channel c of the first texel of a pair, then of the second, as words.
    const int8_t z = int8_t(0x80);
    const __m128i upper =
        _mm_shuffle_epi8(pairs, _mm_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z));
    const __m128i lower = _mm_shuffle_epi8(
        pairs, _mm_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z));
    const __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(upper, upperWeights), _mm_madd_epi16(lower, lowerWeights));
    const __m128i channels = _mm_srli_epi32(sum, 8);
    return _mm_packus_epi32(channels, channels);
}

// The same packed into a pixel: the end of every integer bilinear filter of the textured
// spans.
[[gnu::always_inline]] inline uint32_t BlendTexels8(const uint32_t* texture, TexParams tex,
                                                    int32_t iu, int32_t iv, __m128i w)
{
    const __m128i words = BlendTexelWords8(texture, tex, iu, iv, w);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// PackColor's bytes as the low four 16-bit words: each lane rounded and limited to 0..255
// (what the two saturating packs of PackColor leave).
inline __m128i ColorWords(Float4 c)
{
    const __m128i i = _mm_cvtps_epi32(__m128(c));
    const __m128i limited =
        _mm_min_epi32(_mm_max_epi32(i, _mm_setzero_si128()), _mm_set1_epi32(255));
    return _mm_packus_epi32(limited, limited);
}

// ModulateBytes of two pixels given as words (0 to 255 each): per channel (a * b) >> 8.
inline uint32_t ModulateWords(__m128i a, __m128i b)
{
    const __m128i product = _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(product, product)));
}

// The bilinear filter of the textured spans with integer weights (BilinearTexel8 in
// spans.h is the contract). Each weight is (area * 255) rounded, so the four sum to at most
// 257 and a channel sum t * w stays within 16 bits; pairs of texels are weighted with one
// multiply-add.
inline uint32_t FilterTexel8(float u, float v, const uint32_t* texture, TexParams tex)
{
    // note: the integer part is taken toward minus infinity. Truncation toward zero would
    // give fractions below 0 for negative coordinates (a large texture scale puts vertices
    // there) and so weights outside 0..255 that overflow the channels.
    const __m128 uv = _mm_floor_ps(_mm_setr_ps(u, v, 0.0f, 0.0f));
    const float fu = u - _mm_cvtss_f32(uv);
    const float fv = v - _mm_cvtss_f32(_mm_shuffle_ps(uv, uv, 1));
    const __m128i whole = _mm_cvtps_epi32(uv);
    const int32_t iu = _mm_cvtsi128_si32(whole), iv = _mm_extract_epi32(whole, 1);
    const __m128 areas = _mm_mul_ps(_mm_setr_ps(1.0f - fu, fu, 1.0f - fu, fu),
                                    _mm_setr_ps(1.0f - fv, 1.0f - fv, fv, fv));
    const __m128i w = _mm_cvtps_epi32(_mm_mul_ps(areas, _mm_set1_ps(255.0f)));  // w00 w10 w01 w11
    return BlendTexels8(texture, tex, iu, iv, w);
}
