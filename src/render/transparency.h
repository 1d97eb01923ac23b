#pragma once
// "Weighted transparency" and "Depth peeling transparency": every fragment of a pixel adds
// its light, weighted by its layer (the rank of its depth among the pixel's fragments:
// 1.1, 0.65, 0.45, 0.30, 0.23, 0.20, then 0.10). Depth-only passes first learn each pixel's
// layers; no depth test hides anything.
//
// Weighted: a buffer of four floats per pixel holds the four nearest fragment depths
// ascending, the far depth where there are fewer; a fragment matches a layer within 0.13.
// The frame sorts and lights the view in bands of rows, each in a buffer of the band's rows
// (firstRow, LitTargets::layerFirstRow): pixel (x, y) at 4 ((y - firstRow) W + x).
// Peeling: layerCount counts the fragments of each pixel (saturating at 255), the layer
// pool holds every pixel's depths, sorted, in consecutive slots from layerStart; a fragment
// matches within 1.1 and only the first eight slots are compared.
#include <cstdint>

#include "render/lit_batch.h"
#include "render/pixel_light_spans.h"

struct ViewBuffers;

// Depth-walker spans (RasterizeDepthTriangle), clipped to the whole view.
struct LayerSortData {
    float* depth4;  // four floats per pixel
    int32_t width, height;
};
// Inserts z among the pixel's four nearest depths (a depth equal to a stored one goes
// after it; the fifth falls out). z at column x from the unclipped left end, exactly.
void LayerSortSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                   const void* data);
// The same, clipped to one worker's region (the four nearest depths come out the same in
// any order of the faces).
struct LayerSortRegionData {
    float* depth4;
    int32_t width;
    ScreenRegion region;
    int32_t firstRow = 0;  // the row depth4 starts with
};
void LayerSortRegionSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                         const void* data);
// A face's depths sorted in, as RasterizeDepthTriangle with LayerSortRegionSpan does, with
// the span inlined into the walk.
void LayerSortTriangle(const ScreenPoint p[3], const float z[3], const LayerSortRegionData& d);
struct LayerCountData {
    uint8_t* counts;
    int32_t width, height;
};
// Counts one fragment at every pixel of the span, saturating at 255.
void LayerCountSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                    const void* data);

// Sizes and lays out the pool from the counts of the whole view: each pixel with fragments
// gets consecutive slots from a running position, in pixel order, all set to the far
// depth, plus 200 spare slots behind the last. The pool is kept in the buffers and grown
// with a quarter to spare, so a steady view allocates nothing. The total is summed in 64
// bits; false (nothing laid out) when the slots would not fit 32-bit positions.
bool BuildLayerPool(ViewBuffers& buffers);

// Worker pass of the peeling (data: LayerInsertData), clipped to the region: inserts z in
// the pixel's sorted list; the deepest value falls out when the list is full.
struct LayerInsertData {
    const uint8_t* counts;
    const uint32_t* starts;
    float* pool;
    int32_t width;
    ScreenRegion region;
};
void LayerInsertSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                     const void* data);

// "Weighted transparency": per light ambient + (front ? d^64 specular : d diffuse), the
// maximum, at most 255, times the filtered texel and the layer's weight (at most 65025),
// >> 7, added to the pixel with saturation. Front: the fragment matches the nearest layer.
//
// WeightedGroup and WeightedWideGroup light a group of its fragments for a LitBatch
// (render/lit_batch.h), four and eight at a time, with the same bytes.
void WeightedGroup(const LitTargets& targets, const FragmentGroup& group);
void WeightedWideGroup(const LitTargets& targets, const FragmentGroup& group);
// One face through a batch of its own.
void WeightedTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                      uint32_t face);
// "Depth peeling transparency": pixels without fragments are left; per light ambient +
// (layer 0 ? d^64 specular : max(d, 0) diffuse), the maximum, at most 255, times the
// filtered texel and the weight (at most 65025), rounded, times (the tint byte >> 1), >> 15,
// added with saturation.
void PeelTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                  uint32_t face);

// After depth peeling: the depth buffer made the nearest depth of every pixel (its first
// slot; the far depth without fragments), so the overlays that test depth afterwards see
// the nearest surface. (Weighted transparency writes it band by band.)
void KeepNearestLayer(ViewBuffers& buffers);
