#include "render/transparency.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "render/lit_batch.h"
#include "render/lit_pixel.h"
#include "render/triangle_walk.h"
#include "render/view_buffers.h"
#include "render/wide_lanes.h"

using namespace lit_detail;
using namespace wide_detail;

namespace {

constexpr uint64_t kSpareSlots = 200;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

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
[[gnu::always_inline]] inline void SortIntoLayers(float* row, const DepthColumns& c)
{
    for (int32_t x = c.xl; x < c.xr; ++x) {
        const float z = c.za + c.dz * float(x - c.xa);
        float* s = row + 4 * x;
        // Inserting z into four sorted values s0..s3 gives, lane by lane,
        // min(s_i, max(s_(i-1), z)) with s_(-1) = -infinity: the lanes before z's place keep
        // theirs, z's lane takes z, the later ones their left neighbour, the fifth falls out.
        // An equal stored value stays in front (equal floats are the same depth), and a z
        // that is not a number changes nothing (max gives it, min then the stored value).
        const __m128 stored = _mm_loadu_ps(s);
        const __m128 left = _mm_castsi128_ps(_mm_alignr_epi8(
            _mm_castps_si128(stored), _mm_castps_si128(_mm_set1_ps(-kInfinity)), 12));
        _mm_storeu_ps(s, _mm_min_ps(_mm_max_ps(left, _mm_set1_ps(z)), stored));
    }
}

// "Weighted transparency" for `count` (1 to 4) fragments in lanes, each lane as the
// per-pixel form computes one pixel: its layer among the pixel's four nearest depths
// (layer[k]: the k-th nearest of every lane's pixel), its light, the filtered texel and the
// layer's weight. The pixels' values to add, packed.
inline __m128i WeightedLanes(const LitTargets& tg, const Lanes3& a, const Lanes3& t,
                             const __m128 layer[4], int32_t count)
{
    const LaneLights& l = tg.lanes;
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
    const Lanes3 n = LaneLightingNormal(a, nullptr);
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
    return PackLanePixels(v);
}

}  // namespace

void WeightedGroup(const LitTargets& tg, const FragmentGroup& g)
{
    __m128 a[4], t[4], layer[4];
    Transpose(g.a, a);
    Transpose(g.t, t);
#pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k)
        layer[k] = _mm_loadu_ps(tg.span.depth + 4 * size_t(g.pixel[k]));
    _MM_TRANSPOSE4_PS(layer[0], layer[1], layer[2], layer[3]);
    alignas(16) uint32_t add[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(add),
                    WeightedLanes(tg, {a[0], a[1], a[2]}, {t[0], t[1], t[2]}, layer, g.count));
    AddToPixels(tg.span.color + size_t(tg.layerFirstRow) * size_t(tg.span.width), g, add);
}

// WeightedLanes in eight lanes (render/wide_lanes.h): lane j holds fragment j.
[[gnu::target("avx2")]] void WeightedWideGroup(const LitTargets& tg, const FragmentGroup& g)
{
    __m256 a[4], t[4], layer[4];
    WideLoadTransposed(g.a, a);
    WideLoadTransposed(g.t, t);
#pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k)
        layer[k] = _mm256_set_m128(_mm_loadu_ps(tg.span.depth + 4 * size_t(g.pixel[4 + k])),
                                   _mm_loadu_ps(tg.span.depth + 4 * size_t(g.pixel[k])));
    WideTranspose(layer);
    const __m256 tolerance = _mm256_set1_ps(0.13f);
    const __m256 low = _mm256_sub_ps(t[2], tolerance), high = _mm256_add_ps(t[2], tolerance);
    __m256 weight = _mm256_set1_ps(kLayerWeights[kNoLayer]), front = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int32_t i = 3; i >= 0; --i) {
        const __m256 match = _mm256_and_ps(_mm256_cmp_ps(low, layer[i], _CMP_LT_OS),
                                           _mm256_cmp_ps(layer[i], high, _CMP_LE_OS));
        weight = _mm256_blendv_ps(weight, _mm256_set1_ps(kLayerWeights[i]), match);
        if (i == 0)
            front = match;
    }
    const Wide3 n = WideLightingNormal({a[0], a[1], a[2]}, nullptr);
    __m256 accum[4];
    WideSidedLight<6, false>(tg.shade, n, front, g.count, accum);
    __m256 texel[4];
    WideFilteredTexel(t[0], t[1], tg.span, texel);
    __m256i v[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        const __m256 lit = _mm256_mul_ps(
            _mm256_mul_ps(_mm256_min_ps(accum[c], _mm256_set1_ps(255.0f)), texel[c]), weight);
        v[c] =
            _mm256_srli_epi32(_mm256_cvtps_epi32(_mm256_min_ps(lit, _mm256_set1_ps(65025.0f))), 7);
    }
    alignas(32) uint32_t add[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(add), WidePackPixels(v));
    AddToPixels(tg.span.color + size_t(tg.layerFirstRow) * size_t(tg.span.width), g, add);
}

namespace {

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

void WeightedTriangle(const TriangleInput& tri, const LitTargets& tg, uint32_t, uint32_t)
{
    LitBatch batch(tg, WeightedGroup, WeightedWideGroup);
    batch.Add(tri);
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
