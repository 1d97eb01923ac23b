/*
 * Lights faces pixel by pixel within the worker's region. For Phong and fur,
 * VisibleSurfaceTriangle first settles the depth and face of each pixel; then LightSeenSurface
 * lights the kept surface, or the Phong and fur triangle routines walk the faces again and colour
 * pixels whose stored face is theirs. Fur strands come last, or the surface colour would overwrite
 * them. The glass modes add light to the colour instead and need a depth buffer that already holds
 * the nearest depths. SetLitLights has to prepare the lights before any of this, for the scalar
 * and the lane versions alike.
 */
#include "render/pixel_light_spans.h"

#include <bit>

#include "render/env_bump_span.h"
#include "render/lit_batch.h"
#include "render/lit_pixel.h"
#include "render/shadows.h"
#include "render/spans.h"
#include "render/triangle_walk.h"
#include "render/wide_lanes.h"
#include "texture/fur.h"

using namespace lit_detail;

namespace {

// Used as a template argument, so the choice between tint, texel or neither is settled at compile
// time and costs no branch per pixel.
enum class LitKind { kPhong, kPhongTexture, kGlass, kGlassTexture };

// The bump slope at (u, v), or zero when bumps are off.
inline Float4 Bump(const LitTargets& tg, Float4 t)
{
    // Testing the strength first saves the map lookup for each pixel when bumps are off.
    if (tg.bumpStrength == 0.0f)
        return Float4{};
    return BumpPerturbation(tg.span.bumpMap, t[0], t[1]) * tg.bumpStrength;
}

// One lit pixel of the Phong modes at column x of row y from its normal a and its t.
template <LitKind kind>
inline uint32_t PhongPixel(Float4 a, Float4 t, Float4 tint, int32_t x, int32_t y,
                           const LitTargets& tg, const LightVectors& lights)
{
    // The lights are not summed: each channel keeps the strongest single contribution, so 100 from
    // one light and 60 from another give 100. The absolute value of d lights a surface from either
    // side.
    const Float4 p = Bump(tg, t);
    const Float4 n = LightingNormal(a, p);
    Float4 accum{};
    for (int k = 0; k < kLightCount; ++k) {
        if (k == 0 && tg.lightShadow && InLightShadow(*tg.lightShadow, float(x), float(y), t[2]))
            continue;  // in light 0's shadow: its contribution is 0
        const float d = std::abs(Dot(lights, k, n));
        accum = Max4(accum, lights.diffuse[k] * d + lights.specular[k] * Power<4>(d));
    }
    // The limit comes before the scaling, and the shift by 8 brings the product back to a byte. A
    // channel of 300 is cut to 255; times a tint of 200 that is 51000, and shifted it gives 199.
    accum = Min4(accum, Splat4(255.0f));
    accum *= kind == LitKind::kPhong ? tint : FilteredTexel(t, tg.span);
    return PackLanes(_mm_srli_epi32(RoundLanes(accum), 8));
}

// The bump slopes of `count` lanes at (u, v), zero in the others.
inline Lanes3 LaneBumps(const LitTargets& tg, __m128 u, __m128 v, int32_t count)
{
    // The map is read one lane at a time, so the coordinates go through memory. Lanes from count
    // on are never looked up, since their coordinates may be meaningless. The transpose then turns
    // one slope vector per pixel into one register per component.
    alignas(16) float uu[4], vv[4];
    _mm_store_ps(uu, u);
    _mm_store_ps(vv, v);
    Float4 p[4] = {};
    for (int32_t k = 0; k < count; ++k)
        p[k] = Bump(tg, Float4{uu[k], vv[k], 0.0f, 0.0f});
    __m128 r0 = __m128(p[0]), r1 = __m128(p[1]), r2 = __m128(p[2]), r3 = __m128(p[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return {r0, r1, r2};
}

// The glass modes' light of `count` (1 to 4) fragments in lanes, each lane as one pixel
// alone: in front when its depth is within 1.5 of the pixel's nearest, lit by d^16 in
// front and max(d, 0) behind (with the bump slope when bumps are on), at most 255, times
// the filtered texel >> 8 in glass + texture. The pixels' values to add, packed.
template <LitKind kind>
inline __m128i GlassLanes(const LitTargets& tg, const Lanes3& a, const Lanes3& t, __m128 nearest,
                          int32_t count)
{
    // The two comparisons differ at the edge: with nearest = 100, a depth of 101.4 is in front,
    // but 101.5 is behind because 100 < 100 fails. On the near side 98.5 still counts as in front.
    const __m128 tolerance = _mm_set1_ps(1.5f);
    const __m128 front = _mm_and_ps(_mm_cmplt_ps(_mm_sub_ps(t.z, tolerance), nearest),
                                    _mm_cmple_ps(nearest, _mm_add_ps(t.z, tolerance)));
    Lanes3 bump{};
    const bool bumps = tg.bumpStrength != 0.0f;
    if (bumps)
        bump = LaneBumps(tg, t.x, t.y, count);
    // A null pointer stands for no bumps, so the normal routine need not work with zero slopes.
    const Lanes3 n = LaneLightingNormal(a, bumps ? &bump : nullptr);
    __m128 accum[4];
    SidedLight<4, true>(tg.lanes, n, front, count, accum);
    __m128i v[4];
    if constexpr (kind == LitKind::kGlass) {
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            v[c] = _mm_cvtps_epi32(_mm_min_ps(accum[c], _mm_set1_ps(255.0f)));
    } else {
        // As in PhongPixel, the light is limited to 255 before the multiplication, and the product
        // is rounded to an integer before the shift.
        __m128 texel[4];
        LaneFilteredTexel(t.x, t.y, tg.span, texel);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            v[c] = _mm_srli_epi32(
                _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(accum[c], _mm_set1_ps(255.0f)), texel[c])),
                8);
    }
    return PackLanePixels(v);
}

// Runs one group of up to four fragments: turns their a and t into lanes, fetches the nearest
// depth under each, and adds the resulting light to the colour buffer.
template <LitKind kind>
void GlassGroupOf(const LitTargets& tg, const FragmentGroup& g)
{
    // The group's pixel indices count from the first row of the layer, not of the view. With
    // layerFirstRow = 2 and a width of 100, index 5 means pixel 205.
    const size_t origin = size_t(tg.layerFirstRow) * size_t(tg.span.width);
    const float* depth = tg.span.depth + origin;
    __m128 a[4], t[4];
    Transpose(g.a, a);
    Transpose(g.t, t);
    // All four indices are read whatever g.count is, so the entries past the count must still be
    // valid offsets into the depth buffer.
    const __m128 nearest =
        _mm_setr_ps(depth[g.pixel[0]], depth[g.pixel[1]], depth[g.pixel[2]], depth[g.pixel[3]]);
    alignas(16) uint32_t add[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(add),
                    GlassLanes<kind>(tg, {a[0], a[1], a[2]}, {t[0], t[1], t[2]}, nearest, g.count));
    AddToPixels(tg.span.color + origin, g, add);
}

// GlassLanes in eight lanes (render/wide_lanes.h): lane j holds fragment j.
template <LitKind kind>
[[gnu::target("avx2")]] void GlassWideGroupOf(const LitTargets& tg, const FragmentGroup& g)
{
    using namespace wide_detail;
    // The same offset as in GlassGroupOf, here for up to eight fragments. The function is built
    // for AVX2 and may only run where WideLanesAvailable is true; elsewhere its instructions would
    // fault. All eight pixel indices are read, including those past g.count.
    const size_t origin = size_t(tg.layerFirstRow) * size_t(tg.span.width);
    const float* depth = tg.span.depth + origin;
    __m256 a[4], t[4];
    WideLoadTransposed(g.a, a);
    WideLoadTransposed(g.t, t);
    const __m256 nearest =
        _mm256_setr_ps(depth[g.pixel[0]], depth[g.pixel[1]], depth[g.pixel[2]], depth[g.pixel[3]],
                       depth[g.pixel[4]], depth[g.pixel[5]], depth[g.pixel[6]], depth[g.pixel[7]]);
    const __m256 tolerance = _mm256_set1_ps(1.5f);
    // The ordered comparisons repeat the strict and the inclusive side of the four-lane test, and
    // both are false for a NaN depth.
    const __m256 front =
        _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(t[2], tolerance), nearest, _CMP_LT_OS),
                      _mm256_cmp_ps(nearest, _mm256_add_ps(t[2], tolerance), _CMP_LE_OS));
    Wide3 bump{};
    const bool bumps = tg.bumpStrength != 0.0f;
    if (bumps) {
        // The slopes of each half as LaneBumps gives them (a lookup per fragment).
        const Lanes3 low = LaneBumps(tg, _mm256_castps256_ps128(t[0]), _mm256_castps256_ps128(t[1]),
                                     std::min(g.count, 4));
        // The count is split between the halves: 6 fragments give 4 and 2, while 3 give 3 and 0,
        // and a count of 0 yields zero slopes without any lookup.
        const Lanes3 high = LaneBumps(tg, _mm256_extractf128_ps(t[0], 1),
                                      _mm256_extractf128_ps(t[1], 1), std::max(g.count - 4, 0));
        // The upper half is the first argument here; swapping the two would give fragments 0 to 3
        // the slopes of 4 to 7.
        bump = {_mm256_set_m128(high.x, low.x), _mm256_set_m128(high.y, low.y),
                _mm256_set_m128(high.z, low.z)};
    }
    const Wide3 n = WideLightingNormal({a[0], a[1], a[2]}, bumps ? &bump : nullptr);
    __m256 accum[4];
    WideSidedLight<4, true>(tg.shade, n, front, g.count, accum);
    __m256i v[4];
    if constexpr (kind == LitKind::kGlass) {
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            v[c] = _mm256_cvtps_epi32(_mm256_min_ps(accum[c], _mm256_set1_ps(255.0f)));
    } else {
        __m256 texel[4];
        WideFilteredTexel(t[0], t[1], tg.span, texel);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            v[c] =
                _mm256_srli_epi32(_mm256_cvtps_epi32(_mm256_mul_ps(
                                      _mm256_min_ps(accum[c], _mm256_set1_ps(255.0f)), texel[c])),
                                  8);
    }
    alignas(32) uint32_t add[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(add), WidePackPixels(v));
    AddToPixels(tg.span.color + origin, g, add);
}

// Colours the pixels of one row that belong to this face. It relies on surfaceFace being complete
// for the region, and on `face` being the same number that VisibleSurfaceTriangle was given. Depth
// is not tested again.
template <LitKind kind>
void PhongSpan(const SpanInput& s, const LitTargets& tg, const LightVectors& lights, uint32_t face)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, st.region.x0, st.region.x1))
        return;
    const size_t base = size_t(s.y) * size_t(st.width);
    uint32_t* color = st.color + base;
    const uint32_t* seen = tg.surfaceFace + base;
    // Only the surface seen is lit, once.
    const Float4 tint = ByteChannels(s.tint);
    for (int32_t x = row.xl; x < row.xr; ++x)
        if (seen[x] == face)
            color[x] = PhongPixel<kind>(row.A(x), row.T(x), tint, x, s.y, tg, lights);
}

// The lights are loaded once per triangle and shared by its spans, rather than once per row.
template <LitKind kind>
void PhongSpanTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint, uint32_t face)
{
    const LightVectors lights = LoadLights(tg.shade);
    raster_detail::WalkTriangle(tri, tg.span.region, tint,
                                [&](const SpanInput& s) { PhongSpan<kind>(s, tg, lights, face); });
}

// The depth pass for one row. The depth buffer and surfaceFace must have been reset before the
// first triangle, with 0xFFFFFFFF as the face of an untouched pixel. The comparison is strict, so
// of two surfaces at equal depth the one drawn first stays.
[[gnu::always_inline]] inline void VisibleSurfaceSpan(const SpanInput& s, const LitTargets& tg,
                                                      uint32_t face)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, st.region.x0, st.region.x1))
        return;
    const size_t base = size_t(s.y) * size_t(st.width);
    float* depth = st.depth + base;
    uint32_t* seen = tg.surfaceFace + base;
    if (tg.surfaceA) {
        // The Phong modes keep what the lighting reads, so that they light each pixel once
        // afterwards without walking the faces again; the tint's bits ride in t's last lane.
        // The surface (32 bytes a pixel, 49 MB for the 1520 x 1008 view) goes past the
        // caches: it does not fit them, and a cached store would first read each line back
        // from memory. 17 to 19 % off "Real Phongs Shading" on the 70,000-face object, 3 to
        // 8 % on the heart. LightSeenSurface fences the stores before it reads them.
        Float4* surfaceA = tg.surfaceA + base;
        Float4* surfaceT = tg.surfaceT + base;
        // The tint is carried as raw bits, not converted to a number, so LightSeenPixel and the
        // lane versions can take the same 32 bits out again.
        const float tintBits = std::bit_cast<float>(s.tint);
        for (int32_t x = row.xl; x < row.xr; ++x) {
            Float4 t = row.T(x);
            if (t[2] < depth[x]) {
                depth[x] = t[2];
                seen[x] = face;
                // Set only after the depth in t[2] has been compared, and in the local copy, so
                // the row's own interpolation is untouched.
                t[3] = tintBits;
                // A streaming store needs a 16-byte aligned address and faults without one, so
                // surfaceA and surfaceT must be allocated with that alignment.
                _mm_stream_ps(reinterpret_cast<float*>(surfaceA + x), __m128(row.A(x)));
                _mm_stream_ps(reinterpret_cast<float*>(surfaceT + x), __m128(t));
            }
        }
        return;
    }
    // Without a surface to keep, only depth and face are recorded, and a later pass has to walk
    // the triangles again to light them.
    for (int32_t x = row.xl; x < row.xr; ++x) {
        const float z = row.T(x)[2];
        if (z < depth[x]) {
            depth[x] = z;
            seen[x] = face;
        }
    }
}

// PhongPixel's light of four pixels with the normals n: the lanes in `shadow` take nothing
// from light 0; `scale` is the tint or the texel, per channel.
inline __m128i PhongLanes(const Lanes3& n, __m128 shadow, const __m128 scale[4],
                          const LaneLights& l)
{
    __m128 accum[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    // Only the sign bit is set in -0.0, so the and-not below clears the sign and gives the
    // absolute value.
    const __m128 signBit = _mm_set1_ps(-0.0f);
#pragma GCC unroll 4
    for (int k = 0; k < kLightCount; ++k) {
        const __m128 d = _mm_andnot_ps(signBit, LaneDot(l, k, n));
        const __m128 s = LanePower<4>(d);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m128 lit =
                _mm_max_ps(accum[c], _mm_add_ps(_mm_mul_ps(__m128(l.diffuse[k][c]), d),
                                                _mm_mul_ps(__m128(l.specular[k][c]), s)));
            // Where the shadow mask is set, the blend keeps the previous accum, which is still
            // zero at light 0. The other lights skip the blend because only light 0 casts a shadow
            // here.
            accum[c] = k == 0 ? _mm_blendv_ps(lit, accum[c], shadow) : lit;
        }
    }
    __m128i v[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        const __m128 limited = _mm_min_ps(accum[c], _mm_set1_ps(255.0f));
        v[c] = _mm_srli_epi32(_mm_cvtps_epi32(_mm_mul_ps(limited, scale[c])), 8);
    }
    return PackLanePixels(v);
}

// Lights one pixel from the kept surface, for the columns left over after the groups of eight and
// four. The caller has already checked that the pixel is seen.
template <LitKind kind>
inline void LightSeenPixel(const LitTargets& tg, const LightVectors& lights, int32_t x, int32_t y,
                           size_t base)
{
    Float4 t = tg.surfaceT[base + size_t(x)];
    const Float4 tint = ByteChannels(std::bit_cast<uint32_t>(t[3]));
    // The tint's bits are removed once they are read, so PhongPixel gets no arbitrary float in the
    // last lane.
    t[3] = 0.0f;
    tg.span.color[base + size_t(x)] =
        PhongPixel<kind>(tg.surfaceA[base + size_t(x)], t, tint, x, y, tg, lights);
}

// The per-pixel lookups of a group of `width` seen-surface pixels from index i (column x
// of row y), skipping the unseen ones (bit k of `unseenBits`): each pixel's bump slope, and
// whether light 0 is shadowed there (-1, else 0; z holds the pixels' depths).
template <int width>
inline void SeenBumps(const LitTargets& tg, size_t i, int32_t unseenBits, Float4 p[width])
{
    // This reads the surface itself and not the masked lanes of the caller, so unseen pixels must
    // be skipped here: their old coordinates would otherwise reach the bump map.
    for (int k = 0; k < width; ++k)
        p[k] = unseenBits >> k & 1 ? Float4{} : Bump(tg, tg.surfaceT[i + size_t(k)]);
}
// tg.lightShadow is dereferenced without a check, so callers test it first. The result -1 has all
// bits set and serves directly as a lane mask for the blend.
template <int width>
inline void SeenShadows(const LitTargets& tg, int32_t x, int32_t y, const float* z,
                        int32_t unseenBits, int32_t in[width])
{
    for (int32_t k = 0; k < width; ++k) {
        const bool seen = !(unseenBits >> k & 1);
        in[k] = seen && InLightShadow(*tg.lightShadow, float(x + k), float(y), z[k]) ? -1 : 0;
    }
}

// Four pixels x .. x + 3 of row y lit together; the unseen ones keep their colour.
template <LitKind kind>
inline void LightSeenLanes(const LitTargets& tg, const LaneLights& l, int32_t x, int32_t y,
                           size_t base)
{
    const size_t i = base + size_t(x);
    const __m128i seenFaces = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tg.surfaceFace + i));
    // Comparing with -1 finds the pixels whose face is still 0xFFFFFFFF. The result is used both
    // as a lane mask and, through movemask, as one bit per pixel.
    const __m128 unseen = _mm_castsi128_ps(_mm_cmpeq_epi32(seenFaces, _mm_set1_epi32(-1)));
    const int32_t unseenBits = _mm_movemask_ps(unseen);
    // A group of pure background is left before any surface data is loaded.
    if (unseenBits == 0xF)
        return;
    __m128 a[4], t[4];
    Transpose(tg.surfaceA + i, a);
    Transpose(tg.surfaceT + i, t);
// Unseen pixels hold whatever an earlier frame left: zeros keep them harmless.
#pragma GCC unroll 4
    for (int c = 0; c < 3; ++c) {
        // Lane 3 is left out: t[3] holds tint bits rather than a number, and what it yields for
        // unseen pixels is dropped by the final blend.
        a[c] = _mm_andnot_ps(unseen, a[c]);
        t[c] = _mm_andnot_ps(unseen, t[c]);
    }
    Lanes3 bump{};
    const bool bumps = tg.bumpStrength != 0.0f;
    if (bumps) {
        Float4 p[4];
        SeenBumps<4>(tg, i, unseenBits, p);
        __m128 q[4];
        Transpose(p, q);
        bump = {q[0], q[1], q[2]};
    }
    const Lanes3 n = LaneLightingNormal({a[0], a[1], a[2]}, bumps ? &bump : nullptr);
    __m128 shadow = _mm_setzero_ps();
    if (tg.lightShadow) {
        alignas(16) float z[4];
        _mm_store_ps(z, t[2]);
        alignas(16) int32_t in[4];
        SeenShadows<4>(tg, x, y, z, unseenBits, in);
        shadow = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(in)));
    }
    __m128 scale[4];
    if constexpr (kind == LitKind::kPhong) {
        // A cast of the register, not a conversion: the packed tint comes back bit for bit.
        const __m128i tint = _mm_castps_si128(t[3]);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            scale[c] = LaneChannel(tint, c);
    } else {
        LaneFilteredTexel(t[0], t[1], tg.span, scale);
    }
    uint32_t* color = tg.span.color + i;
    // The old colours are read so that unseen pixels can be written back unchanged. The store
    // covers all four pixels, so no other thread may write any of them meanwhile.
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color));
    const __m128i lit = PhongLanes(n, shadow, scale, l);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(color),
                     _mm_blendv_epi8(lit, old, _mm_castps_si128(unseen)));
}

// LightSeenLanes for eight pixels x .. x + 7 (render/wide_lanes.h), where the processor
// has AVX2: each lane as PhongLanes computes it.
template <LitKind kind>
[[gnu::target("avx2")]] void LightSeenWide(const LitTargets& tg, int32_t x, int32_t y, size_t base)
{
    using namespace wide_detail;
    // The steps and their order are those of LightSeenLanes, and a change to one has to be made in
    // the other; otherwise pixels would look different depending on which group width covered
    // them.
    const size_t i = base + size_t(x);
    const __m256i seenFaces =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tg.surfaceFace + i));
    const __m256 unseen = _mm256_castsi256_ps(_mm256_cmpeq_epi32(seenFaces, _mm256_set1_epi32(-1)));
    const int32_t unseenBits = _mm256_movemask_ps(unseen);
    // Eight bits here, one per lane, against 0xF in the four-lane version.
    if (unseenBits == 0xFF)
        return;
    __m256 a[4], t[4];
    WideLoadTransposed(tg.surfaceA + i, a);
    WideLoadTransposed(tg.surfaceT + i, t);
#pragma GCC unroll 4
    // Again the first three components only, so the tint in t[3] stays intact.
    for (int c = 0; c < 3; ++c) {
        a[c] = _mm256_andnot_ps(unseen, a[c]);
        t[c] = _mm256_andnot_ps(unseen, t[c]);
    }
    Wide3 bump{};
    const bool bumps = tg.bumpStrength != 0.0f;
    if (bumps) {
        Float4 p[8];
        // SeenBumps fills all eight entries, with zero for the unseen ones, so p needs no initial
        // value.
        SeenBumps<8>(tg, i, unseenBits, p);
        __m256 q[4];
        WideLoadTransposed(p, q);
        bump = {q[0], q[1], q[2]};
    }
    const Wide3 n = WideLightingNormal({a[0], a[1], a[2]}, bumps ? &bump : nullptr);
    __m256 shadow = _mm256_setzero_ps();
    if (tg.lightShadow) {
        alignas(32) float z[8];
        _mm256_store_ps(z, t[2]);
        alignas(32) int32_t in[8];
        SeenShadows<8>(tg, x, y, z, unseenBits, in);
        shadow = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(in)));
    }
    __m256 scale[4];
    if constexpr (kind == LitKind::kPhong) {
        const __m256i tint = _mm256_castps_si256(t[3]);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            scale[c] = WideChannel(tint, c);
    } else {
        WideFilteredTexel(t[0], t[1], tg.span, scale);
    }
    // PhongLanes' light.
    __m256 accum[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                       _mm256_setzero_ps()};
    const __m256 signBit = _mm256_set1_ps(-0.0f);
#pragma GCC unroll 4
    for (int k = 0; k < kLightCount; ++k) {
        // The lights come from tg.shade here and not from tg.lanes, whose values are spread over
        // four lanes only.
        const LightShade& l = tg.shade[k];
        const __m256 d = _mm256_andnot_ps(signBit, WideDot(l, n));
        __m256 s = d;
        // Four squarings raise d to the 16th power: 0.9 goes through 0.81, 0.656 and 0.430 to
        // 0.185, which keeps the highlight narrow.
        for (int j = 0; j < 4; ++j)
            s = _mm256_mul_ps(s, s);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m256 lit =
                _mm256_max_ps(accum[c], _mm256_add_ps(_mm256_mul_ps(WideSplat(l.diffuse[c]), d),
                                                      _mm256_mul_ps(WideSplat(l.specular[c]), s)));
            // With k = 0 accum is zero, so a shadowed lane takes nothing from light 0 and still
            // receives the others.
            accum[c] = k == 0 ? _mm256_blendv_ps(lit, accum[c], shadow) : lit;
        }
    }
    __m256i v[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        const __m256 limited = _mm256_min_ps(accum[c], _mm256_set1_ps(255.0f));
        v[c] = _mm256_srli_epi32(_mm256_cvtps_epi32(_mm256_mul_ps(limited, scale[c])), 8);
    }
    uint32_t* color = tg.span.color + i;
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(color));
    // The mask is all ones or all zeros in each lane, so the blend by bytes picks whole pixels.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(color),
                        _mm256_blendv_epi8(WidePackPixels(v), old, _mm256_castps_si256(unseen)));
}

// Covers each row with the widest groups that still fit. Columns 10 to 24 take one group of eight
// at 10, one of four at 18 and single pixels at 22, 23 and 24; without wide lanes the groups of
// four start at 10, 14 and 18.
template <LitKind kind>
void LightSeenRegion(const LitTargets& tg)
{
    const LightVectors lights = LoadLights(tg.shade);
    const ScreenRegion& r = tg.span.region;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const size_t base = size_t(y) * size_t(tg.span.width);
        const uint32_t* seen = tg.surfaceFace + base;
        int32_t x = r.x0;
        // The region is this worker's alone, so whole groups may be loaded and stored.
        if (tg.wideLanes)
            for (; x + 8 <= r.x1; x += 8)
                LightSeenWide<kind>(tg, x, y, base);
        for (; x + 4 <= r.x1; x += 4)
            LightSeenLanes<kind>(tg, tg.lanes, x, y, base);
        // The lane versions look for unseen pixels themselves; the single-pixel routine does not,
        // so the test is made here.
        for (; x < r.x1; ++x)
            if (seen[x] != 0xFFFFFFFFu)
                LightSeenPixel<kind>(tg, lights, x, y, base);
    }
}

// Lights the skin under the fur. Unlike in the Phong modes there is no bump, tint, texel or light
// shadow, and the specular power is lower.
void FurSurfaceSpan(const SpanInput& s, const LitTargets& tg, const LightVectors& lights,
                    uint32_t face)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, st.region.x0, st.region.x1))
        return;
    const size_t base = size_t(s.y) * size_t(st.width);
    uint32_t* color = st.color + base;
    const uint32_t* seen = tg.surfaceFace + base;
    for (int32_t x = row.xl; x < row.xr; ++x) {
        if (seen[x] != face)
            continue;  // hidden: only the surface seen is lit, once
        const Float4 n = LightingNormal(row.A(x), Float4{});
        Float4 accum{};
        for (int k = 0; k < kLightCount; ++k) {
            // d keeps its sign here, so a light behind the surface has a negative diffuse part.
            // Since accum starts at zero, the maximum never lets a channel fall below it.
            const float d = Dot(lights, k, n);
            const Float4 c = lights.diffuse[k] * d + lights.specular[k] * Power<3>(d);
            accum = Max4(accum, Min4(c, Splat4(255.0f)));
        }
        color[x] = PackColor(accum);
    }
}

// The region grown by the strands' reach, within the view: the pixels whose strands can
// land in the region.
ScreenRegion StrandRoots(const LitTargets& tg)
{
    // A strand may start outside the region and end inside it, so kStrandReach has to cover the
    // largest offset in FurStrandSpan, 28 times the normal, or strands would be cut where two
    // regions meet.
    const ScreenRegion& r = tg.span.region;
    return {std::max(r.y0 - kStrandReach, 0), std::min(r.y1 + kStrandReach, tg.height),
            std::max(r.x0 - kStrandReach, 0), std::min(r.x1 + kStrandReach, tg.span.width)};
}

// Grows strands from the seen pixels of one row. Roots may lie in a neighbouring region, so the
// first pass must be finished there too; writing is confined to `land`.
void FurStrandSpan(const SpanInput& s, const LitTargets& tg, const ScreenRegion& roots,
                   const ScreenRegion& land, uint32_t face)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, roots.x0, roots.x1))
        return;
    const size_t W = size_t(st.width);
    const uint32_t* seen = tg.surfaceFace + size_t(s.y) * W;
    for (int32_t x = row.xl; x < row.xr; ++x) {
        // Only the surface seen at the end of the first pass grows fur; it is final, so the
        // strands do not depend on which worker drew which surface first.
        if (seen[x] != face)
            continue;
        const Float4 t = row.T(x);
        const Float4 n = LightingNormal(row.A(x), Float4{});
        const int32_t su = int32_t(std::max(t[0], 0.0f)), sv = int32_t(std::max(t[1], 0.0f));
        // A layer has rows of 512 texels: u = 5.7 and v = 2.3 give 2 * 512 + 5 = 1029. The mask
        // wraps the index within the layer, which works only while kFurLayerBytes is a power of
        // two.
        const int32_t texel = (int32_t(uint32_t(sv) << 9) + su) & (kFurLayerBytes - 1);
        // Each of the seven layers lies 4 units further along the normal. A zero texel leaves a
        // gap in that layer only, so the higher ones are still tried.
        for (int32_t k = 1; k <= 7; ++k) {
            const uint8_t h = tg.furMap[size_t(k - 1) * kFurLayerBytes + size_t(texel)];
            if (h == 0)
                continue;
            const Float4 o = n * float(4 * k);
            const int32_t xs = x + RoundToInt(o[0]), ys = s.y + RoundToInt(o[1]);
            // The target is checked before the index is formed, since the offset can carry it
            // outside the region or even the view.
            if (xs < land.x0 || xs >= land.x1 || ys < land.y0 || ys >= land.y1)
                continue;
            const size_t i = size_t(ys) * W + size_t(xs);
            const float zs = t[2] + o[2];
            if (zs < st.depth[i]) {
                // Strands write their own depth, so among strands landing on one pixel the nearest
                // wins, whatever order they come in. For h = 5 the colour is 160, which lies in
                // the lowest byte.
                st.depth[i] = zs;
                st.color[i] = uint32_t(h) * 32u;
            }
        }
    }
}

}  // namespace

void PhongTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint, uint32_t face)
{
    PhongSpanTriangle<LitKind::kPhong>(tri, tg, tint, face);
}
void PhongTextureTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint,
                          uint32_t face)
{
    PhongSpanTriangle<LitKind::kPhongTexture>(tri, tg, tint, face);
}
// This and the three wrappers after it give the template instances plain names, under which the
// triangle routines hand them to LitBatch.
void GlassGroup(const LitTargets& tg, const FragmentGroup& g)
{
    GlassGroupOf<LitKind::kGlass>(tg, g);
}
void GlassWideGroup(const LitTargets& tg, const FragmentGroup& g)
{
    GlassWideGroupOf<LitKind::kGlass>(tg, g);
}
void GlassTextureGroup(const LitTargets& tg, const FragmentGroup& g)
{
    GlassGroupOf<LitKind::kGlassTexture>(tg, g);
}
void GlassTextureWideGroup(const LitTargets& tg, const FragmentGroup& g)
{
    GlassWideGroupOf<LitKind::kGlassTexture>(tg, g);
}

// The tint and the face are not used: glass takes its colour from the lights, and every fragment
// counts, not just the seen face. Nothing is called after Add, so the batch must have drawn its
// last, partly filled group by the time it is destroyed.
void GlassTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t, uint32_t)
{
    LitBatch batch(tg, GlassGroup, GlassWideGroup);
    batch.Add(tri);
}
void GlassTextureTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t, uint32_t)
{
    LitBatch batch(tg, GlassTextureGroup, GlassTextureWideGroup);
    batch.Add(tri);
}

// The first pass of the Phong and fur modes. It has to be complete for all faces before any
// lighting, because a later face can still take a pixel over.
void VisibleSurfaceTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint,
                            uint32_t face)
{
    raster_detail::WalkTriangle(
        tri, tg.span.region, tint, [&](const SpanInput& s) __attribute__((always_inline)) {
            VisibleSurfaceSpan(s, tg, face);
        });
}

void FurSurfaceTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint,
                        uint32_t face)
{
    const LightVectors lights = LoadLights(tg.shade);
    raster_detail::WalkTriangle(tri, tg.span.region, tint,
                                [&](const SpanInput& s) { FurSurfaceSpan(s, tg, lights, face); });
}

// Walks the triangle over the grown region but lets strands land only in the worker's own region
// cut to strandBox. If the two do not overlap, `land` is empty and nothing is drawn.
void FurStrandTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint, uint32_t face)
{
    const ScreenRegion roots = StrandRoots(tg);
    const ScreenRegion& r = tg.span.region;
    const ScreenRegion& b = tg.strandBox;
    const ScreenRegion land{std::max(r.y0, b.y0), std::min(r.y1, b.y1), std::max(r.x0, b.x0),
                            std::min(r.x1, b.x1)};
    raster_detail::WalkTriangle(
        tri, roots, tint, [&](const SpanInput& s) { FurStrandSpan(s, tg, roots, land, face); });
}

namespace {

[[gnu::always_inline]] inline void NearestDepthRow(int32_t xa, int32_t xb, int32_t y, float za,
                                                   float zb, const DepthMinSpanData& d)
{
    const ScreenRegion& r = d.region;
    // Besides skipping empty rows, the test for xa == xb prevents the division by zero in dz.
    if (xa == xb || y < r.y0 || y >= r.y1)
        return;
    // The depths are swapped together with the columns, so each end keeps its own depth.
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(za, zb);
    }
    const float dz = (zb - za) / float(xb - xa);
    float* target = d.target + size_t(y) * size_t(d.width);
    const int32_t xr = std::min(xb, r.x1);
    for (int32_t x = std::max(xa, r.x0); x < xr; ++x) {
        // Measured from the unclipped xa, so clipping does not shift the slope. From column 10 at
        // depth 0 to column 14 at depth 8, dz is 2 and column 12 gets 4 even if the region starts
        // there. Column 14 itself is not drawn.
        const float z = za + dz * float(x - xa);
        if (z < target[x])
            target[x] = z;
    }
}

}  // namespace

// The same row in the form of a span callback: `data` must point to a DepthMinSpanData, and the
// unnamed argument is ignored.
void NearestDepthSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t,
                      const void* data)
{
    NearestDepthRow(xa, xb, y, za, zb, *static_cast<const DepthMinSpanData*>(data));
}

void NearestDepthTriangle(const ScreenPoint p[3], const float z[3], const DepthMinSpanData& d)
{
    // The span ignores empty column ranges, so the one-row shortcut gives the same depths.
    raster_detail::WalkDepthTriangle<true>(
        p, z, [&](int32_t xa, int32_t xb, int32_t y, float za, float zb) {
            NearestDepthRow(xa, xb, y, za, zb, d);
        });
}

// Asks the processor at run time. The wide functions are compiled for AVX2 regardless of this
// answer, so tg.wideLanes may be set only when it is true.
bool WideLanesAvailable() { return __builtin_cpu_supports("avx2"); }

// Stores the pointer and also spreads the values over lanes. The array must hold kLightCount
// entries and outlive the use of tg. After a change to the lights this has to be called again, or
// the four-lane code would use the old values while the eight-lane code reads the new ones.
void SetLitLights(LitTargets& tg, const LightShade* shade)
{
    tg.shade = shade;
    for (int k = 0; k < kLightCount; ++k) {
        tg.lanes.dx[k] = Splat4(shade[k].direction[0]);
        tg.lanes.dy[k] = Splat4(shade[k].direction[1]);
        tg.lanes.dz[k] = Splat4(shade[k].direction[2]);
        for (int c = 0; c < 4; ++c) {
            tg.lanes.diffuse[k][c] = Splat4(shade[k].diffuse[c]);
            tg.lanes.ambient[k][c] = Splat4(shade[k].ambient[c]);
            tg.lanes.specular[k][c] = Splat4(shade[k].specular[c]);
        }
    }
}

// Needs surfaceA and surfaceT filled by VisibleSurfaceTriangle for this region. The fence orders
// only the calling thread's own stores, so the thread that drew the region is the one to light it.
void LightSeenSurface(const LitTargets& tg, bool textured)
{
    _mm_sfence();  // VisibleSurfaceSpan stored the surface past the caches
    if (textured)
        LightSeenRegion<LitKind::kPhongTexture>(tg);
    else
        LightSeenRegion<LitKind::kPhong>(tg);
}
