#pragma once
// The two shadow effects of the view.
//
// "display shadow": a planar shadow. Every face is thrown by the first spot light onto the
// shadow plane and the pixels under the thrown triangle are darkened once per frame over
// the tiled ground the frame lays first. Each worker darkens only inside its own region, so
// the split over threads never shows.
//
// "show RP shadows": a shadow map per light. The object is drawn into a depth image as
// seen from the light's side (turned about the view centre so that the light looks down
// the view axis); a lit pixel of the per-pixel lighting modes is turned the same way and
// is in shadow when something in the light's image lies nearer to the light.
//
// Also the bump perturbation of the per-pixel lighting modes ("display RP bumps").
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"
#include "render/raster.h"

struct Mesh;
struct Random;
struct ViewBuffers;
struct Lights;

// The plane the planar shadow falls on: a x + b y + c z + d = 0 in view pixels, with
// (a, b, c) of unit length.
struct ShadowPlane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

// The start-up plane, (0.5, 0.5, 1, 0) divided by the length of (0.5, 0.5, 1).
inline constexpr ShadowPlane kDefaultShadowPlane{0.40824829f, 0.40824829f, 0.81649658f, 0.0f};

// All four values divided by the length of (a, b, c); a plane without a direction becomes
// the default one.
ShadowPlane NormalizeShadowPlane(ShadowPlane plane);

// "randomize shadow": a and b become random whole numbers 0..254 divided by 255 (c is kept)
// and the plane is normalised again; the x and y of the first spot light, which throws the
// shadow, become random whole numbers -1000..999. Draws four numbers from `random` in that
// order: a, b, x, y.
void RandomizeShadowLight(ShadowPlane& plane, float spotPosition[4], Random& random);

// Throws every vertex v of mesh.screenVertices (placed in the view) onto the shadow plane,
// into buffers.shadowPoints: along L, the unit vector from `light` to v, to
// D v + (a v.x + b v.y + c v.z + d) L with D = (a, b, c) . L. Once per frame, on the calling
// thread, before the workers call DrawPlanarShadow (each vertex is a corner of several
// faces, and every worker would throw it again).
void ThrowPlanarShadow(ViewBuffers& buffers, const Mesh& mesh, const ShadowPlane& plane,
                       const float light[4]);

// Darkens the planar shadow of every face (no culling) inside `region` (rows y0 .. y1 - 1,
// columns x0 .. x1 - 1): the triangle of its thrown corners (ThrowPlanarShadow) is walked
// like a depth triangle. A pixel whose bit in buffers.shadowMask is still clear gets it set
// (atomically: regions share words) and loses 0x44 of its blue, green and red (saturating
// at 0). Writes no depth; the caller draws the faces over it. A face is skipped only when
// its thrown triangle lies wholly outside the region, so one region and any split darken
// the same pixels.
void DrawPlanarShadow(ViewBuffers& buffers, const Mesh& mesh, const ScreenRegion& region);

// The nearer depth than a pixel's own that counts as an occluder: slack for the rounding of
// the light image's pixel grid.
inline constexpr float kShadowDepthTolerance = 1.5f;
// The largest depth step between neighbouring image pixels taken as one slanted surface.
inline constexpr float kShadowSlopeLimit = 8.0f;

// One light's shadow map: the object turned into the light's frame, drawn with the nearest
// depth per pixel. Sized for the view; the turned vertices for the object.
struct LightDepthImage {
    Mat3 rotation{};       // view space -> light frame (the light then looks along +z)
    float centreX = 0.0f;  // the view centre: the turn is about it, and the image is
    float centreY = 0.0f;  // placed like the view
    int32_t width = 0, height = 0;
    Block<Vec3> rotated;  // vertexCount + 20 turned vertices
    Block<float> depth;   // width * height + 40 nearest depths (60000.1: nothing)
};

// The three shadow maps of "show RP shadows". They exist while the command is on.
struct LightDepthImages {
    LightDepthImage light[3];
    bool allocated = false;
};

// Allocates the images for a width x height view and vertexCount vertices, keeping blocks
// that are already large enough ("show RP shadows" on, and every frame while it is on, so
// that the blocks follow a larger object or view).
void ReserveLightDepthImages(LightDepthImages& images, uint32_t vertexCount, int32_t width,
                             int32_t height);
// Releases them ("show RP shadows" off).
void ReleaseLightDepthImages(LightDepthImages& images);

// The turn (for TransformArray: row vector times matrix) that brings the unit vector
// `towardsLight` onto (0, 0, -1), so that the light looks down the view axis from the
// viewer's side (a smaller z is nearer to the light).
// A light straight behind the object turns half round about the x axis.
Mat3 LightFrameRotation(Vec3 towardsLight);

// Builds the three shadow maps from mesh.screenVertices before the view centre is added
// (between UpdateViewTransform and PlaceInView), one worker per light. The images must be
// reserved for the mesh and the view.
void BuildLightDepthImages(LightDepthImages& images, const Mesh& mesh, const Lights& lights,
                           int32_t centreX, int32_t centreY);

// True when the view pixel (x, y) at depth z (as the depth buffer holds it) is hidden from
// the image's light: turned into the light's frame it lies more than the tolerance (1.5,
// plus the image's local slope) behind the nearest depth the image holds there. Pixels that
// turn outside the image are lit.
inline bool InLightShadow(const LightDepthImage& image, float x, float y, float z)
{
    const Mat3& m = image.rotation;
    const float px = x - image.centreX, py = y - image.centreY;
    // (px, py, z) * rotation, as TransformArray turns the vertices.
    const float qx = px * m.m[0] + py * m.m[3] + z * m.m[6] + image.centreX;
    const float qy = px * m.m[1] + py * m.m[4] + z * m.m[7] + image.centreY;
    const float qz = px * m.m[2] + py * m.m[5] + z * m.m[8];
    // Rounded to the image pixel whose centre is nearest; the comparisons are false for NaN.
    if (!(qx >= -0.5f && qx < float(image.width) - 0.5f && qy >= -0.5f &&
          qy < float(image.height) - 0.5f))
        return false;
    const int32_t ix = int32_t(qx + 0.5f), iy = int32_t(qy + 0.5f);
    const float* d = image.depth.data() + size_t(iy) * size_t(image.width) + size_t(ix);
    const float nearest = d[0];
    if (!(qz > nearest + kShadowDepthTolerance))
        return false;
    // A surface slanted to the light changes its depth by up to its slope between the pixel
    // and the point that fell into it: the larger step to a neighbour of the same surface
    // (at most kShadowSlopeLimit, so that an occluder's edge does not count) widens the
    // tolerance (across and down: the point may lie off diagonally), or the lit side of a curved object would shadow itself near its outline.
    const auto step = [&](float neighbour) {
        const float s = std::abs(neighbour - nearest);
        return s <= kShadowSlopeLimit ? s : 0.0f;
    };
    float slopeX = 0.0f, slopeY = 0.0f;
    if (ix > 0)
        slopeX = step(d[-1]);
    if (ix + 1 < image.width)
        slopeX = std::max(slopeX, step(d[1]));
    if (iy > 0)
        slopeY = step(d[-image.width]);
    if (iy + 1 < image.height)
        slopeY = std::max(slopeY, step(d[image.width]));
    const float slope = slopeX + slopeY;
    return qz > nearest + kShadowDepthTolerance + slope;
}
