/*
 * Lights vertices by how squarely their normals face a spot position. The batch routine spreads
 * the light over SSE registers, takes vertices four at a time and hands the remainder to the
 * single-vertex routine. Both must keep the same operations in the same order, or a vertex's
 * colour would depend on its place in the range.
 */
#include "render/spot_light.h"

#include <immintrin.h>

#include <algorithm>

#include "texture/lights.h"

Float4 SpotLightColour(const Lights& lights, Vec3 p, Vec3 n)
{
    const float* P = lights.spotPositions[0];
    Vec3 l{P[0] - p.x, P[1] - p.y, P[2] - p.z};
    Normalize3(l);
    const float d = std::max(0.0f, Dot3(n, l));
    // One squaring here and four in the loop give the powers 2, 4, 8, 16, 32; d = 0.9 ends near
    // 0.034, so this term fades fast as the normal turns away.
    float d32 = d * d;
    for (int i = 0; i < 4; ++i)
        d32 *= d32;
    const Light& light = lights.light[0];
    Float4 c;
    for (int j = 0; j < 3; ++j)
        c[j] = std::min(255.0f, float(light.colourA[j]) + d * float(light.colourB[j]) +
                                    d32 * float(light.colourC[j]));
    c[3] = 0.0f;
    return c;
}

void SpotLightColours(const Lights& lights, const Vec3* positions, const Vec3* normals,
                      Float4* colours, uint32_t first, uint32_t last)
{
    const float* P = lights.spotPositions[0];
    const Light& light = lights.light[0];
    const __m128 px = _mm_set1_ps(P[0]), py = _mm_set1_ps(P[1]), pz = _mm_set1_ps(P[2]);
    __m128 a[3], b[3], c[3];
    for (int j = 0; j < 3; ++j) {
        a[j] = _mm_set1_ps(float(light.colourA[j]));
        b[j] = _mm_set1_ps(float(light.colourB[j]));
        c[j] = _mm_set1_ps(float(light.colourC[j]));
    }
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), most = _mm_set1_ps(255.0f);
    uint32_t v = first;
    // With first = 0 and last = 10 this takes 0 to 3 and 4 to 7, leaving 8 and 9 to the last loop.
    for (; v + 4 <= last; v += 4) {
        const Vec3 *p = positions + v, *n = normals + v;
        __m128 lx = _mm_sub_ps(px, _mm_setr_ps(p[0].x, p[1].x, p[2].x, p[3].x));
        __m128 ly = _mm_sub_ps(py, _mm_setr_ps(p[0].y, p[1].y, p[2].y, p[3].y));
        __m128 lz = _mm_sub_ps(pz, _mm_setr_ps(p[0].z, p[1].z, p[2].z, p[3].z));
        // Normalize3: times 1 / sqrt(length squared) where that is above 0, else as it was.
        const __m128 lengthSquared =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, lx), _mm_mul_ps(ly, ly)), _mm_mul_ps(lz, lz));
        const __m128 positive = _mm_cmpgt_ps(lengthSquared, zero);
        // The division runs in every lane, so a zero length gives infinity there; the blend puts 1
        // in its place.
        const __m128 inverse =
            _mm_blendv_ps(one, _mm_div_ps(one, _mm_sqrt_ps(lengthSquared)), positive);
        lx = _mm_blendv_ps(lx, _mm_mul_ps(lx, inverse), positive);
        ly = _mm_blendv_ps(ly, _mm_mul_ps(ly, inverse), positive);
        lz = _mm_blendv_ps(lz, _mm_mul_ps(lz, inverse), positive);
        const __m128 dot =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_setr_ps(n[0].x, n[1].x, n[2].x, n[3].x), lx),
                                  _mm_mul_ps(_mm_setr_ps(n[0].y, n[1].y, n[2].y, n[3].y), ly)),
                       _mm_mul_ps(_mm_setr_ps(n[0].z, n[1].z, n[2].z, n[3].z), lz));
        // The operand order matters: _mm_max_ps returns its second operand when either is NaN.
        const __m128 d = _mm_max_ps(dot, zero);  // std::max(0, dot): 0 for NaN too
        __m128 d32 = _mm_mul_ps(d, d);
        for (int i = 0; i < 4; ++i)
            d32 = _mm_mul_ps(d32, d32);
        __m128 channel[4];
        for (int j = 0; j < 3; ++j)
            channel[j] = _mm_min_ps(
                _mm_add_ps(_mm_add_ps(a[j], _mm_mul_ps(d, b[j])), _mm_mul_ps(d32, c[j])), most);
        channel[3] = zero;
        // Before this, channel[j] holds channel j of four vertices; afterwards channel[k] holds
        // all four channels of vertex k.
        _MM_TRANSPOSE4_PS(channel[0], channel[1], channel[2], channel[3]);
        for (int k = 0; k < 4; ++k)
            colours[v + uint32_t(k)] = Float4(channel[k]);
    }
    for (; v < last; ++v)
        colours[v] = SpotLightColour(lights, positions[v], normals[v]);
}
