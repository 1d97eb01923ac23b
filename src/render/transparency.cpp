#include "render/transparency.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "render/lit_pixel.h"
#include "render/triangle_walk.h"
#include "render/view_buffers.h"

using namespace lit_detail;

namespace {

constexpr uint64_t kSpareSlots = 200;

// The ordered, clipped columns of a depth span and its exact z step.
struct DepthColumns {
    int32_t xa, xl, xr;
    float za, dz;
};
bool ClipColumns(DepthColumns& c, int32_t xa, int32_t xb, float za, float zb, int32_t left,
                 int32_t right)
{
    if (xa == xb)
        return false;
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(za, zb);
    }
    c.xa = xa;
    c.za = za;
    c.dz = (zb - za) / float(xb - xa);
    c.xl = std::max(xa, left);
    c.xr = std::min(xb, right);
    return c.xl < c.xr;
}

// The first stored layer within `tolerance` of z (s - tolerance... z - tol < s <= z + tol),
// or kNoLayer.
inline int32_t MatchLayer(const float* layers, int32_t count, float z, float tolerance)
{
    for (int32_t i = 0; i < count; ++i)
        if (z - tolerance < layers[i] && layers[i] <= z + tolerance)
            return i;
    return kNoLayer;
}

// The span's depths inserted among each pixel's four sorted nearest depths of the row.
void SortIntoLayers(float* row, const DepthColumns& c)
{
    for (int32_t x = c.xl; x < c.xr; ++x) {
        const float z = c.za + c.dz * float(x - c.xa);
        float* s = row + 4 * x;
        // Insertion into four sorted values: the first stored value deeper than z (lane i)
        // moves down with everything behind it, in one register. The lanes from i on are
        // those at or after the first where z < s; lane i takes z, the later ones their
        // left neighbour, and the fifth falls out.
        const __m128 zz = _mm_set1_ps(z);
        const __m128 stored = _mm_loadu_ps(s);
        const __m128 deeper = _mm_cmplt_ps(zz, stored);
        if (_mm_movemask_ps(deeper) == 0)
            continue;
        __m128i from = _mm_castps_si128(deeper);
        from = _mm_or_si128(from, _mm_slli_si128(from, 4));
        from = _mm_or_si128(from, _mm_slli_si128(from, 8));
        const __m128i at = _mm_andnot_si128(_mm_slli_si128(from, 4), from);
        const __m128 moved = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(stored), 4));
        _mm_storeu_ps(s, _mm_blendv_ps(stored, _mm_blendv_ps(moved, zz, _mm_castsi128_ps(at)),
                                       _mm_castsi128_ps(from)));
    }
}

// "Weighted transparency" for `count` (1 to 4) pixels from column x of a row, each lane as
// the per-pixel form computes one pixel: its layer among the pixel's four nearest depths,
// its light, the filtered texel and the layer's weight.
inline void WeightedLanes(const LitRow& row, const LaneRow& lanes, const LitTargets& tg,
                          uint32_t* color, const float* depth4, int32_t x, int32_t count)
{
    const LaneLights& l = tg.lanes;
    const __m128 columns = LaneColumns(x, row.x0);
    const Lanes3 t = lanes.T(columns);
    // The pixels' four depths as lanes, nearest first (zeros past the row's end: the next
    // face's pixels are neither read nor written).
    __m128 layer[4];
#pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k)
        layer[k] = k < count ? _mm_loadu_ps(depth4 + 4 * (x + k)) : _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(layer[0], layer[1], layer[2], layer[3]);
    const __m128 tolerance = _mm_set1_ps(0.13f);
    const __m128 low = _mm_sub_ps(t.z, tolerance), high = _mm_add_ps(t.z, tolerance);
    // MatchLayer's first match: the nearer layers' weights go in last.
    __m128 weight = _mm_set1_ps(kLayerWeights[kNoLayer]), front = _mm_setzero_ps();
#pragma GCC unroll 4
    for (int32_t i = 3; i >= 0; --i) {
        const __m128 match = _mm_and_ps(_mm_cmplt_ps(low, layer[i]), _mm_cmple_ps(layer[i], high));
        weight = _mm_blendv_ps(weight, _mm_set1_ps(kLayerWeights[i]), match);
        if (i == 0)
            front = match;
    }
    const Lanes3 n = LaneLightingNormal(lanes.A(columns), nullptr);
    // d^64 in front, d behind.
    __m128 accum[4];
    SidedLight<6, false>(l, n, front, count, accum);
    __m128 texel[4];
    LaneFilteredTexel(t.x, t.y, tg.span, texel);
    __m128i v[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        const __m128 lit =
            _mm_mul_ps(_mm_mul_ps(_mm_min_ps(accum[c], _mm_set1_ps(255.0f)), texel[c]), weight);
        v[c] = _mm_srli_epi32(_mm_cvtps_epi32(_mm_min_ps(lit, _mm_set1_ps(65025.0f))), 7);
    }
    StorePixels(color + x, _mm_adds_epu8(LoadPixels(color + x, count), PackLanePixels(v)), count);
}

void WeightedSpan(const SpanInput& s, const LitTargets& tg)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, st.region.x0, st.region.x1))
        return;
    const size_t base = size_t(s.y) * size_t(st.width);
    const float* layers = st.depth + 4 * size_t(s.y - tg.layerFirstRow) * size_t(st.width);
    const LaneRow lanes(row);
    for (int32_t x = row.xl; x < row.xr; x += 4)
        WeightedLanes(row, lanes, tg, st.color + base, layers, x, std::min(row.xr - x, 4));
}

void PeelSpan(const SpanInput& s, const LitTargets& tg, const LightVectors& lights)
{
    const SpanTargets& st = tg.span;
    LitRow row;
    if (!SetUpLitRow(row, s, st.region.x0, st.region.x1))
        return;
    const size_t base = size_t(s.y) * size_t(st.width);
    uint32_t* color = st.color + base;
    const Float4 tintHalf = ByteChannels((s.tint >> 1) & 0x7F7F7F7Fu);
    for (int32_t x = row.xl; x < row.xr; ++x) {
        const Float4 t = row.T(x);
        const float z = t[2];
        const uint8_t count = tg.layerCount[base + size_t(x)];
        if (count == 0)
            continue;
        const int32_t layer = MatchLayer(tg.layerPool + tg.layerStart[base + size_t(x)],
                                         std::min<int32_t>(count, 8), z, 1.1f);
        const bool front = layer == 0;
        const Float4 n = LightingNormal(row.A(x), Float4{});
        Float4 accum{};
        for (int k = 0; k < kLightCount; ++k) {
            const float d = Dot(lights, k, n);
            const Float4 c = lights.ambient[k] + (front ? lights.specular[k] * Power<6>(d)
                                                        : lights.diffuse[k] * std::max(d, 0.0f));
            accum = Max4(accum, c);
        }
        accum = Min4(accum, Splat4(255.0f)) * FilteredTexel(t, st) *
                kLayerWeights[std::min(layer, kNoLayer)];
        accum = Min4(accum, Splat4(65025.0f));
        const __m128i v =
            _mm_srli_epi32(_mm_mullo_epi32(RoundLanes(accum), RoundLanes(tintHalf)), 15);
        color[x] = AddSaturated(color[x], PackLanes(v));
    }
}

// LayerSortRegionSpan's row, inlined into the walk of LayerSortTriangle.
[[gnu::always_inline]] inline void SortRegionRow(int32_t xa, int32_t xb, int32_t y, float za,
                                                 float zb, const LayerSortRegionData& d)
{
    const ScreenRegion& r = d.region;
    DepthColumns c;
    if (y < r.y0 || y >= r.y1 || !ClipColumns(c, xa, xb, za, zb, r.x0, r.x1))
        return;
    SortIntoLayers(d.depth4 + 4 * size_t(y - d.firstRow) * size_t(d.width), c);
}

}  // namespace

void LayerSortSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t,
                   const void* data)
{
    const LayerSortData& d = *static_cast<const LayerSortData*>(data);
    DepthColumns c;
    if (y < 0 || y >= d.height || !ClipColumns(c, xa, xb, za, zb, 0, d.width))
        return;
    SortIntoLayers(d.depth4 + 4 * size_t(y) * size_t(d.width), c);
}

void LayerSortRegionSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t,
                         const void* data)
{
    SortRegionRow(xa, xb, y, za, zb, *static_cast<const LayerSortRegionData*>(data));
}

void LayerSortTriangle(const ScreenPoint p[3], const float z[3], const LayerSortRegionData& d)
{
    // The span ignores empty column ranges, so the one-row shortcut gives the same layers.
    raster_detail::WalkDepthTriangle<true>(p, z,
                                           [&](int32_t xa, int32_t xb, int32_t y, float za,
                                               float zb) { SortRegionRow(xa, xb, y, za, zb, d); });
}

void LayerCountSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t,
                    const void* data)
{
    const LayerCountData& d = *static_cast<const LayerCountData*>(data);
    DepthColumns c;
    if (y < 0 || y >= d.height || !ClipColumns(c, xa, xb, za, zb, 0, d.width))
        return;
    uint8_t* row = d.counts + size_t(y) * size_t(d.width);
    for (int32_t x = c.xl; x < c.xr; ++x)
        row[x] = uint8_t(row[x] + (row[x] != 255));
}

bool BuildLayerPool(ViewBuffers& b)
{
    const size_t pixels = size_t(b.width) * size_t(b.height);
    const uint8_t* counts = b.layerCount.data();
    uint64_t total = 0;
    for (size_t i = 0; i < pixels; ++i)
        total += counts[i];
    // Positions are 32-bit: a view whose slots do not fit is refused, not wrapped.
    if (total + kSpareSlots > (uint64_t(1) << 32))
        return false;
    const size_t slots = size_t(total + kSpareSlots);
    if (b.layerPool.size() < slots)
        b.layerPool.Reset(slots + slots / 4, BlockFill::kAny);
    Fill32(b.layerPool.data(), slots, std::bit_cast<uint32_t>(kFarDepth));
    uint32_t* starts = b.layerStart.data();
    uint32_t position = 0;
    for (size_t i = 0; i < pixels; ++i) {
        // A pixel without fragments keeps whatever start it had: nothing reads it.
        starts[i] = position;
        position += counts[i];
    }
    return true;
}

void LayerInsertSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t,
                     const void* data)
{
    const LayerInsertData& d = *static_cast<const LayerInsertData*>(data);
    const ScreenRegion& r = d.region;
    DepthColumns c;
    if (y < r.y0 || y >= r.y1 || !ClipColumns(c, xa, xb, za, zb, r.x0, r.x1))
        return;
    const size_t base = size_t(y) * size_t(d.width);
    for (int32_t x = c.xl; x < c.xr; ++x) {
        const int32_t count = d.counts[base + size_t(x)];
        if (count == 0)
            continue;
        const float z = c.za + c.dz * float(x - c.xa);
        float* list = d.pool + d.starts[base + size_t(x)];
        int32_t i = 0;
        while (i < count && !(z < list[i]))
            ++i;
        if (i == count)
            continue;
        for (int32_t j = count - 1; j > i; --j)
            list[j] = list[j - 1];
        list[i] = z;
    }
}

void WeightedTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint, uint32_t)
{
    raster_detail::WalkTriangle(tri, tg.span.region, tint,
                                [&](const SpanInput& s) { WeightedSpan(s, tg); });
}

void PeelTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t tint, uint32_t)
{
    const LightVectors lights = LoadLights(tg.shade);
    raster_detail::WalkTriangle(tri, tg.span.region, tint,
                                [&](const SpanInput& s) { PeelSpan(s, tg, lights); });
}

void KeepNearestLayer(ViewBuffers& b)
{
    const size_t pixels = size_t(b.width) * size_t(b.height);
    float* depth = b.depth.data();
    const uint8_t* counts = b.layerCount.data();
    const uint32_t* starts = b.layerStart.data();
    const float* pool = b.layerPool.data();
    for (size_t i = 0; i < pixels; ++i)
        depth[i] = counts[i] ? pool[starts[i]] : kFarDepth;
}
