#pragma once
// Helpers of the eight-lane forms, for processors with AVX2 (WideLanesAvailable): each is
// compiled for AVX2 alone and inlined into a function that is, so the rest of the program
// keeps running where there is none. The 256-bit forms of the instructions the four-lane
// forms use give each lane the same result (rsqrt included), so a frame's bytes do not
// depend on the width. Only the .cpp files of render/ include this.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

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
        const auto pairs = [&](int32_t k) {  // lanes k and k + 1: at, next, at, next
            int64_t low, high;               // texels are 4-byte aligned only
            std::memcpy(&low, tex + i[k], sizeof low);
            std::memcpy(&high, tex + i[k + 1], sizeof high);
            return _mm_castsi128_ps(_mm_insert_epi64(_mm_cvtsi64_si128(low), high, 1));
        };
        const __m256 low = _mm256_set_m128(pairs(4), pairs(0));
        const __m256 high = _mm256_set_m128(pairs(6), pairs(2));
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

}  // namespace wide_detail
