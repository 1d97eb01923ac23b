#pragma once
// The per-pixel lighting modes: every pixel is lit from the interpolated view-space normal
// with the three lights (texture/lights.h, LightShade): "Real Phongs Shading" and its
// textured form, the two glass modes, "Fur rendering", and the two transparency modes
// (render/transparency.h), which share the targets and the lighting helpers declared here.
//
// The attribute vector is the view normal (x, y, z, 0), interpolated linearly and not
// renormalised; t is (u, v, z, 0). Columns are clipped to the region. Every value at column
// x is computed as left + step * (x - xl), never by stepping from a clipped start, so a
// pixel gets the same value whichever region draws it: one worker and the quadrant split
// give the same bytes.
#include <cstdint>

#include "render/raster.h"
#include "texture/lights.h"

struct DepthMinSpanData;
struct LightDepthImage;

// The lights as the spans read them four pixels at a time: every component and channel
// repeated in the four lanes (SetLitLights).
struct LaneLights {
    Float4 dx[kLightCount], dy[kLightCount], dz[kLightCount];
    Float4 diffuse[kLightCount][4], ambient[kLightCount][4], specular[kLightCount][4];
};

// Everything the lit spans read besides their row.
struct LitTargets {
    SpanTargets span;  // colour, depth, width, the worker's region, the texture
    int32_t height = 0;
    const LightShade* shade = nullptr;  // kLightCount records
    LaneLights lanes{};                 // made from shade by SetLitLights
    // The factor on BumpPerturbation: 0 while "display RP bumps" is off (never in fur).
    float bumpStrength = 0.0f;
    // "show RP shadows": light 0's shadow map (render/shadows.h), null when there is none.
    // Where the fragment is hidden from that light (InLightShadow), light 0 gives nothing.
    const LightDepthImage* lightShadow = nullptr;
    // "Fur rendering": the strand heights (texture/fur.h), the face seen at every pixel
    // (written by the surface pass, read by the strand pass) and the box strands may land
    // in (half-open; kept five pixels inside the view).
    const uint8_t* furMap = nullptr;
    uint32_t* surfaceFace = nullptr;
    // The Phong modes: the normal and t (u, v, z, the tint's bits) of the surface seen at
    // every pixel, kept by VisibleSurfaceTriangle when set, read by LightSeenSurface.
    Float4* surfaceA = nullptr;
    Float4* surfaceT = nullptr;
    ScreenRegion strandBox{};
    // "Weighted transparency": span.depth holds the four nearest depths of the rows from
    // layerFirstRow on, pixel (x, y) at 4 ((y - layerFirstRow) width + x).
    int32_t layerFirstRow = 0;
    // The glass and weighted modes light eight fragments at once where the processor has
    // AVX2 (WideLanesAvailable), else four; the bytes are the same.
    bool wideLanes = false;
    // "Depth peeling transparency": the pixel's fragment count, its first slot, the slots.
    const uint8_t* layerCount = nullptr;
    const uint32_t* layerStart = nullptr;
    const float* layerPool = nullptr;
};

// Whether this processor runs the eight-lane forms (AVX2).
bool WideLanesAvailable();

// Sets targets.shade and the lanes made from it, once per region rather than per face.
void SetLitLights(LitTargets& targets, const LightShade* shade);

// A walker with a lit span built in; face is the face's number (fur only).
using LitRasterizer = void (*)(const TriangleInput& triangle, const LitTargets& targets,
                               uint32_t tint, uint32_t face);

// The surface seen at each pixel of the region, before the Phong modes light it: where z is
// strictly nearer than the stored depth (so at equal depths the earlier face stays), stores
// z and the face number in surfaceFace (cleared to 0xFFFFFFFF for the region first). With
// surfaceA (the Phong modes), also the view normal and (u, v, z, tint bits) in surfaceA and
// surfaceT, stored past the caches (LightSeenSurface fences them before it reads them).
void VisibleSurfaceTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                            uint32_t face);
// "Real Phongs Shading", after VisibleSurfaceTriangle over every face: lights only the
// pixels where this face is the one seen, so each pixel is lit once whatever the overdraw.
// Each light gives |d| diffuse + |d|^16 specular (both sides lit), the channels' maximum
// over the lights, at most 255, times the face's tint byte, >> 8.
void PhongTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                   uint32_t face);
// The same light for every pixel of the region where a surface is seen, from what
// VisibleSurfaceTriangle kept (surfaceA, surfaceT): the bytes PhongTriangle (or
// PhongTextureTriangle when textured) gives, without walking the faces a second time.
void LightSeenSurface(const LitTargets& targets, bool textured);
// "Tex. with bilinear filtering + Phong": the same light times the filtered texel.
void PhongTextureTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                          uint32_t face);
// "Glass like rendering": no depth test or write; the depth buffer holds the nearest depth
// (NearestDepthSpan). A fragment within 1.5 of it is the front: each light gives d^16
// specular + ambient there, max(d, 0) diffuse + ambient behind; the rounded light (at most
// 255) is added to the pixel with saturation, so deeper objects shine brighter.
void GlassTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                   uint32_t face);
// "Glass + texture mapping rendering": the light times the filtered texel, >> 8, added.
void GlassTextureTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                          uint32_t face);
// The glass modes' group lighters for a LitBatch (render/lit_batch.h), four and eight
// fragments at a time, with the same bytes; GlassTriangle and GlassTextureTriangle draw
// one face through a batch of its own.
struct FragmentGroup;
void GlassGroup(const LitTargets& targets, const FragmentGroup& group);
void GlassWideGroup(const LitTargets& targets, const FragmentGroup& group);
void GlassTextureGroup(const LitTargets& targets, const FragmentGroup& group);
void GlassTextureWideGroup(const LitTargets& targets, const FragmentGroup& group);
// "Fur rendering", first pass, after VisibleSurfaceTriangle over every face: where this face
// is the one seen, writes min(255, d diffuse + d^8 specular), the maximum over the lights.
void FurSurfaceTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                        uint32_t face);
// "Fur rendering", second pass, after every region's surface: from each pixel where the face
// is the one seen, strands k = 1 .. 7 of height h (fur layer k - 1 at the pixel's texel) grow
// along the normal: at o = 4 k n the pixel (x + o.x, y + o.y), when inside the strand box and
// the region and z + o.z is nearer than its depth, takes that depth and the colour h * 32.
// The face is walked over the region grown by kStrandReach, so strands cross the borders of
// the regions as if one worker drew the view.
void FurStrandTriangle(const TriangleInput& triangle, const LitTargets& targets, uint32_t tint,
                       uint32_t face);
// How far a strand reaches from its root: 4 * 7 pixels and a rounding step.
inline constexpr int32_t kStrandReach = 29;

// Depth-walker span of the glass pre-pass (data: DepthMinSpanData, render/spans.h): stores
// z where it is strictly nearer, clipped to the region; z at column x computed from the
// unclipped left end.
void NearestDepthSpan(int32_t xa, int32_t xb, int32_t y, float za, float zb, uint32_t value,
                      const void* data);
// A face through NearestDepthSpan, with the span inlined into the walk.
void NearestDepthTriangle(const ScreenPoint p[3], const float z[3], const DepthMinSpanData& d);
