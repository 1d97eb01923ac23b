#pragma once
// Small per-pixel helpers of the span routines, inlined into their loops.
#include <immintrin.h>

#include <cstdint>

#include "render/raster.h"

// Round to nearest, ties to even (the processor's default mode). Values outside the int32
// range give INT32_MIN instead of undefined behaviour.
inline int32_t RoundToInt(float x) { return _mm_cvt_ss2si(_mm_set_ss(x)); }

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
