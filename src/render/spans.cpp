#include "render/spans.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/pixel_ops.h"
#include "render/triangle_walk.h"

namespace {

// The common part of the depth-walker spans: ordered ends, z step, and the clip of the
// left end to `left` and of the right end to `right`. False when nothing is left.
struct DepthRow {
    int32_t xl, xr;
    float z, dz;
};
bool ClipDepthRow(DepthRow& row, int32_t xa, int32_t xb, float za, float zb, int32_t left,
                  int32_t right)
{
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(za, zb);
    }
    if (xa >= right || xb <= left)
        return false;
    row.dz = (zb - za) / float(xb - xa);
    row.z = za;
    if (xa < left) {
        row.z += row.dz * float(left - xa);
        xa = left;
    }
    row.xl = xa;
    row.xr = std::min(xb, right);
    return true;
}

[[gnu::always_inline]] inline void FlatRow(int32_t xa, int32_t xb, int32_t y, float za, float zb,
                                           uint32_t value, const FlatSpanData& d)
{
    DepthRow row;
    if (!ClipDepthRow(row, xa, xb, za, zb, 0, d.width))
        return;
    uint32_t* values = d.values + size_t(y) * size_t(d.width);
    float* depth = d.depth + size_t(y) * size_t(d.width);
    int32_t x = row.xl;
    // Four pixels at a time; z at pixel xl + k is z + k dz, stepped by 4 dz.
    __m128 z4 =
        _mm_add_ps(_mm_set1_ps(row.z), _mm_mul_ps(_mm_set1_ps(row.dz), _mm_setr_ps(0, 1, 2, 3)));
    const __m128 step4 = _mm_set1_ps(4.0f * row.dz);
    const __m128i value4 = _mm_set1_epi32(int32_t(value));
    for (; x + 4 <= row.xr; x += 4, z4 = _mm_add_ps(z4, step4)) {
        const __m128 stored = _mm_loadu_ps(depth + x);
        const __m128 nearer = _mm_cmple_ps(z4, stored);
        const int hits = _mm_movemask_ps(nearer);
        if (hits == 0)
            continue;
        _mm_storeu_ps(depth + x, _mm_blendv_ps(stored, z4, nearer));
        __m128i* v = reinterpret_cast<__m128i*>(values + x);
        _mm_storeu_si128(v, _mm_blendv_epi8(_mm_loadu_si128(v), value4, _mm_castps_si128(nearer)));
    }
    float z = _mm_cvtss_f32(z4);
    if (x < row.xr && x + 4 <= d.width) {
        // The last pixels as one group with the lanes past the row's end masked off (they
        // write back what they read; the row is the caller's whole), their z stepped one
        // pixel at a time as below.
        const float z1 = z + row.dz, z2 = z1 + row.dz;
        const __m128 zt = _mm_setr_ps(z, z1, z2, z2 + row.dz);
        const __m128i inRow =
            _mm_cmpgt_epi32(_mm_set1_epi32(row.xr - x), _mm_setr_epi32(0, 1, 2, 3));
        const __m128 stored = _mm_loadu_ps(depth + x);
        const __m128 nearer = _mm_and_ps(_mm_cmple_ps(zt, stored), _mm_castsi128_ps(inRow));
        _mm_storeu_ps(depth + x, _mm_blendv_ps(stored, zt, nearer));
        __m128i* v = reinterpret_cast<__m128i*>(values + x);
        _mm_storeu_si128(v, _mm_blendv_epi8(_mm_loadu_si128(v), value4, _mm_castps_si128(nearer)));
        return;
    }
    for (; x < row.xr; ++x, z += row.dz) {
        if (z <= depth[x]) {
            depth[x] = z;
            values[x] = value;
        }
    }
}

// Steps and clip of an attribute span against columns [left, right).
struct AttrRow {
    int32_t xl, xr;
    Float4 a, t, da, dt;
};
[[gnu::always_inline]] inline void SetUpAttrRow(AttrRow& row, const SpanInput& s, int32_t left,
                                                int32_t right)
{
    const float inv = raster_detail::Reciprocal(s.xr - s.xl);
    row.da = (s.aR - s.aL) * inv;
    row.dt = (s.tR - s.tL) * inv;
    row.a = s.aL;
    row.t = s.tL;
    row.xl = s.xl;
    if (row.xl < left) {
        const float skip = float(left - row.xl);
        row.a += row.da * skip;
        row.t += row.dt * skip;
        row.xl = left;
    }
    row.xr = std::min(s.xr, right);
}

// A shaded span's row over the whole width: its steps, and its row of colour and depth.
struct ShadedRow {
    AttrRow row;
    uint32_t* color;
    float* depth;
};
[[gnu::always_inline]] inline ShadedRow StartShadedRow(const SpanInput& s, const SpanTargets& tg)
{
    ShadedRow r;
    SetUpAttrRow(r.row, s, 0, tg.width);
    const size_t base = size_t(s.y) * size_t(tg.width);
    r.color = tg.color + base;
    r.depth = tg.depth + base;
    return r;
}

// The loop shared by the shaded spans: z test, z store, then the mode's pixel.
template <class Pixel>
[[gnu::always_inline]] inline void ShadedLoop(const SpanInput& s, const SpanTargets& tg,
                                              Pixel&& pixel)
{
    auto [row, color, depth] = StartShadedRow(s, tg);
    for (int32_t x = row.xl; x < row.xr; ++x, row.a += row.da, row.t += row.dt) {
        const float z = row.t[2];
        if (z > depth[x])
            continue;
        depth[x] = z;
        color[x] = pixel(row.a, row.t);
    }
}

}  // namespace

void FlatSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
              const void* data)
{
    const FlatSpanData& d = *static_cast<const FlatSpanData*>(data);
    if (y < d.y0 || y >= d.y1 || xa == xb)
        return;
    FlatRow(xa, xb, y, za, zb, value, d);
}

void FlatTriangle(const ScreenPoint p[3], const float z[3], uint32_t value, const FlatSpanData& d)
{
    raster_detail::WalkDepthTriangle(p, z,
                                     [&](int32_t xa, int32_t xb, int32_t y, float za, float zb) {
                                         if (y < d.y0 || y >= d.y1 || xa == xb)
                                             return;
                                         FlatRow(xa, xb, y, za, zb, value, d);
                                     });
}

void FlatSpanFixedRows(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                       const void* data)
{
    if (y < 0 || y >= 1000 || xa == xb)
        return;
    FlatRow(xa, xb, y, za, zb, value, *static_cast<const FlatSpanData*>(data));
}

void DepthMinSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t, const void* data)
{
    const DepthMinSpanData& d = *static_cast<const DepthMinSpanData*>(data);
    if (y < d.region.y0 || y >= d.region.y1 || xa == xb)
        return;
    DepthRow row;
    if (!ClipDepthRow(row, xa, xb, za, zb, d.region.x0, d.region.x1))
        return;
    float* target = d.target + size_t(y) * size_t(d.width);
    float z = row.z;
    for (int32_t x = row.xl; x < row.xr; ++x, z += row.dz)
        if (z < target[x])
            target[x] = z;
}

namespace {

// FilterTexel8 of (u, v) = lanes 0 and 1 of t, taken as the vector the span steps: the same
// floor, fractions, weights and texels lane for lane (so the same bytes), without moving u
// and v out of the vector and back. The channels as words (BlendTexelWords8).
[[gnu::always_inline]] inline __m128i FilterTexelWords8At(Float4 t, const uint32_t* texture,
                                                          TexParams tex)
{
    const __m128 uv = __m128(t);
    const __m128 whole = _mm_floor_ps(uv);
    const __m128 f = _mm_sub_ps(uv, whole);             // fu, fv
    const __m128 g = _mm_sub_ps(_mm_set1_ps(1.0f), f);  // 1 - fu, 1 - fv
    const __m128 uPart = _mm_unpacklo_ps(g, f);         // 1 - fu, fu, 1 - fv, fv
    const __m128 left = _mm_movelh_ps(uPart, uPart);    // 1 - fu, fu, 1 - fu, fu
    const __m128 right = _mm_shuffle_ps(g, f, 0x55);    // 1 - fv, 1 - fv, fv, fv
    const __m128i w = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(left, right), _mm_set1_ps(255.0f)));
    const __m128i integer = _mm_cvtps_epi32(whole);
    const int32_t iu = _mm_cvtsi128_si32(integer), iv = _mm_extract_epi32(integer, 1);
    return BlendTexelWords8(texture, tex, iu, iv, w);
}

// The same packed into a pixel.
[[gnu::always_inline]] inline uint32_t FilterTexel8At(Float4 t, const uint32_t* texture,
                                                      TexParams tex)
{
    const __m128i words = FilterTexelWords8At(t, texture, tex);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// Four consecutive pixels of a shaded row: their colour and texture steps (each stepped from
// the one before, the same floats as one pixel at a time) and their depths.
struct PixelGroup {
    Float4 a[4], t[4];
    __m128 z;
};

// The shaded spans four pixels at a time, for pixels that cost less as four than as one
// each: the steps are still taken one pixel at a time, then `pixels` gives the group's four
// packed pixels, and the depth test and the stores take the four at once. A group that runs
// past the row's end is drawn whole with its extra lanes masked off (they write back what
// they read), as long as it ends inside the worker's own columns; the rest of such a row
// goes one pixel at a time through `pixel`, as ShadedLoop.
template <class Pixels, class Pixel>
[[gnu::always_inline]] inline void GroupedLoop(const SpanInput& s, const SpanTargets& tg,
                                               Pixels&& pixels, Pixel&& pixel)
{
    auto [row, color, depth] = StartShadedRow(s, tg);
    const int32_t groupLimit = std::min(tg.region.x1, tg.width);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    int32_t x = row.xl;
    for (; x < row.xr && x + 4 <= groupLimit; x += 4) {
        PixelGroup g;
        g.a[0] = row.a;
        g.t[0] = row.t;
        for (int k = 1; k < 4; ++k) {
            g.a[k] = g.a[k - 1] + row.da;
            g.t[k] = g.t[k - 1] + row.dt;
        }
        row.a = g.a[3] + row.da;
        row.t = g.t[3] + row.dt;
        g.z = _mm_movelh_ps(_mm_unpackhi_ps(__m128(g.t[0]), __m128(g.t[1])),
                            _mm_unpackhi_ps(__m128(g.t[2]), __m128(g.t[3])));
        const __m128i inRow = _mm_cmpgt_epi32(_mm_set1_epi32(row.xr - x), lane);
        const __m128 stored = _mm_loadu_ps(depth + x);
        // Drawn where not z > stored, as ShadedLoop (so a z that is not a number is drawn).
        const __m128 draw = _mm_and_ps(_mm_cmpngt_ps(g.z, stored), _mm_castsi128_ps(inRow));
        _mm_storeu_ps(depth + x, _mm_blendv_ps(stored, g.z, draw));
        __m128i* c = reinterpret_cast<__m128i*>(color + x);
        _mm_storeu_si128(c, _mm_blendv_epi8(_mm_loadu_si128(c), pixels(g), _mm_castps_si128(draw)));
    }
    for (; x < row.xr; ++x, row.a += row.da, row.t += row.dt) {
        const float z = row.t[2];
        if (z > depth[x])
            continue;
        depth[x] = z;
        color[x] = pixel(row.a, row.t);
    }
}

// PackColor of the group's four colours, as one vector of four pixels.
[[gnu::always_inline]] inline __m128i PackGroupColors(const PixelGroup& g)
{
    return _mm_packus_epi16(
        _mm_packs_epi32(_mm_cvtps_epi32(__m128(g.a[0])), _mm_cvtps_epi32(__m128(g.a[1]))),
        _mm_packs_epi32(_mm_cvtps_epi32(__m128(g.a[2])), _mm_cvtps_epi32(__m128(g.a[3]))));
}

// The shaded spans' bodies, inlined into their rasterizers' row loops: the faces are small, so
// a call per row and the row's values passed through memory cost as much as its pixels.
[[gnu::always_inline]] inline void ColorRow(const SpanInput& s, const SpanTargets& tg)
{
    GroupedLoop(s, tg, PackGroupColors, [](Float4 a, Float4) { return PackColor(a); });
}

[[gnu::always_inline]] inline void TexturedRow(const SpanInput& s, const SpanTargets& tg,
                                               TexParams tex)
{
    const uint32_t* texture = tg.texture;
    ShadedLoop(s, tg, [=](Float4, Float4 t) { return FilterTexel8At(t, texture, tex); });
}

[[gnu::always_inline]] inline void ColorTexturedRow(const SpanInput& s, const SpanTargets& tg,
                                                    TexParams tex)
{
    const uint32_t* texture = tg.texture;
    ShadedLoop(s, tg, [=](Float4 a, Float4 t) {
        // ModulateBytes(FilterTexel8At(t), PackColor(a)), without packing either to bytes.
        return ModulateWords(FilterTexelWords8At(t, texture, tex), ColorWords(a));
    });
}

// The faces of a textured span walked; those of the 512 x 512 texture with its shift and mask
// as constants, which then take no registers in the pixel loop.
template <class Row>
[[gnu::always_inline]] inline void WalkTextured(const TriangleInput& tri, const SpanTargets& tg,
                                                uint32_t tint, Row&& row)
{
    const TexParams tex = tg.tex;
    if (tex == kTextureParams) {
        raster_detail::WalkTriangle(
            tri, tg.region, tint, [&](const SpanInput& s) __attribute__((always_inline)) {
                row(s, kTextureParams);
            });
    } else {
        raster_detail::WalkTriangle(
            tri, tg.region,
            tint, [&](const SpanInput& s) __attribute__((always_inline)) { row(s, tex); });
    }
}

}  // namespace

void ColorSpan(const SpanInput& s, const SpanTargets& tg) { ColorRow(s, tg); }
void TexturedSpan(const SpanInput& s, const SpanTargets& tg) { TexturedRow(s, tg, tg.tex); }
void ColorTexturedSpan(const SpanInput& s, const SpanTargets& tg)
{
    ColorTexturedRow(s, tg, tg.tex);
}

void ColorTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    raster_detail::WalkTriangle(
        tri, tg.region,
        tint, [&](const SpanInput& s) __attribute__((always_inline)) { ColorRow(s, tg); });
}

void TexturedTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    WalkTextured(
        tri, tg, tint, [&](const SpanInput& s, TexParams tex) __attribute__((always_inline)) {
            TexturedRow(s, tg, tex);
        });
}

void ColorTexturedTriangle(const TriangleInput& tri, const SpanTargets& tg, uint32_t tint)
{
    WalkTextured(
        tri, tg, tint, [&](const SpanInput& s, TexParams tex) __attribute__((always_inline)) {
            ColorTexturedRow(s, tg, tex);
        });
}

void NormalSpan(const SpanInput& s, const SpanTargets& tg)
{
    const ScreenRegion& r = tg.region;
    if (s.y < r.y0 || s.y >= r.y1 || s.xl == s.xr || s.xl >= r.x1 || s.xr <= r.x0)
        return;
    AttrRow row;
    SetUpAttrRow(row, s, r.x0, r.x1);
    const size_t base = size_t(s.y) * size_t(r.x1);
    float* depth = tg.depth + base;
    float* normals = tg.normals + 3 * base;
    for (int32_t x = row.xl; x < row.xr; ++x, row.a += row.da, row.t += row.dt) {
        const float z = row.t[2];
        if ((z < depth[x]) == tg.farSurface)
            continue;
        depth[x] = z;
        const Float4 n = row.a;
        const float lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        const float scale = lengthSquared > 0.0f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
        normals[3 * x + 0] = n[0] * scale;
        normals[3 * x + 1] = n[1] * scale;
        normals[3 * x + 2] = n[2] * scale;
    }
}

uint32_t BilinearTexel8(float u, float v, const uint32_t* texture, TexParams tex)
{
    return FilterTexel8(u, v, texture, tex);
}

Float4 BilinearTexel(float fu, float fv, uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11)
{
    auto channels = [](uint32_t t) {
        return Float4{float(t & 0xFF), float((t >> 8) & 0xFF), float((t >> 16) & 0xFF),
                      float(t >> 24)};
    };
    return channels(t00) * ((1.0f - fu) * (1.0f - fv)) + channels(t10) * (fu * (1.0f - fv)) +
           channels(t01) * ((1.0f - fu) * fv) + channels(t11) * (fu * fv);
}
