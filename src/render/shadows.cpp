#include "render/shadows.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "base/parallel.h"
#include "base/random.h"
#include "mesh/mesh.h"
#include "render/frame_renderer.h"
#include "render/pixel_ops.h"
#include "render/spans.h"
#include "render/view_buffers.h"
#include "texture/lights.h"

namespace {

struct ShadowSpanData {
    uint32_t* color;
    uint32_t* mask;
    int32_t width;
    ScreenRegion region;
};

// Darkens the row's pixels inside the region whose shadow bit is still clear.
void ShadowSpan(int32_t xa, int32_t xb, int32_t y, float, float, uint32_t, const void* data)
{
    const ShadowSpanData& d = *static_cast<const ShadowSpanData*>(data);
    if (y < d.region.y0 || y >= d.region.y1 || xa == xb)
        return;
    const int32_t xl = std::max(std::min(xa, xb), d.region.x0);
    const int32_t xr = std::min(std::max(xa, xb), d.region.x1);
    if (xl >= xr)
        return;
    const __m128i darken = _mm_set1_epi32(0x00444444);
    const size_t first = size_t(y) * size_t(d.width) + size_t(xl);
    const size_t end = first + size_t(xr - xl);
    // A word of the mask at a time: neighbouring regions share words, so the row's bits in
    // each word are claimed with one atomic OR, and only the pixels whose bits this call
    // turned on are darkened (a pixel once per frame, by whichever worker claimed it).
    for (size_t p = first; p < end;) {
        const size_t wordEnd = std::min(end, (p | 31) + 1);
        const uint32_t low = uint32_t(p & 31), count = uint32_t(wordEnd - p);
        const uint32_t bits = (count == 32 ? ~0u : ((1u << count) - 1u)) << low;
        std::atomic_ref<uint32_t> word(d.mask[p >> 5]);
        // Most overlapping shadow triangles find their bits already set: read before writing.
        uint32_t fresh = bits & ~word.load(std::memory_order_relaxed);
        if (fresh != 0)
            fresh &= ~word.fetch_or(fresh, std::memory_order_relaxed);
        while (fresh != 0) {
            const size_t q = (p & ~size_t(31)) + size_t(std::countr_zero(fresh));
            fresh &= fresh - 1;
            const __m128i c = _mm_cvtsi32_si128(int32_t(d.color[q]));
            d.color[q] = uint32_t(_mm_cvtsi128_si32(_mm_subs_epu8(c, darken)));
        }
        p = wordEnd;
    }
}

// Where the planar shadow throws a point: D v + (n . v + d) L.
Vec3 ThrowPoint(const ShadowPlane& plane, const float light[4], Vec3 v)
{
    Vec3 l{v.x - light[0], v.y - light[1], v.z - light[2]};
    Normalize3(l);
    const float D = plane.a * l.x + plane.b * l.y + plane.c * l.z;
    const float t = plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d;
    return v * D + l * t;
}

struct LightJob {
    LightDepthImages* images;
    const Mesh* mesh;
    const Lights* lights;
    int32_t centreX, centreY;
};

void BuildOneLightImage(void* context, uint32_t parameter)
{
    const LightJob& job = *static_cast<const LightJob*>(context);
    const uint32_t i = parameter & 0xFF;
    LightDepthImage& image = job.images->light[i];
    const Mesh& mesh = *job.mesh;
    Fill32(image.depth.data(), image.depth.size(), std::bit_cast<uint32_t>(kFarDepth));
    const float* t = job.lights->shade[i].direction;
    image.rotation = LightFrameRotation(Vec3{t[0], t[1], t[2]});
    image.centreX = float(job.centreX);
    image.centreY = float(job.centreY);
    TransformArray(image.rotation, mesh.screenVertices.data(), image.rotated.data(),
                   mesh.vertexCount);
    const DepthMinSpanData span{image.depth.data(), image.width,
                                ScreenRegion{0, image.height, 0, image.width}};
    DepthPrepassOptions options;
    options.offset = Vec3{image.centreX, image.centreY, 0.0f};
    DepthPrepass(mesh, DepthPrepassKind::kScaled, image.rotated.data(), DepthMinSpan, &span,
                 options);
}

}  // namespace

ShadowPlane NormalizeShadowPlane(ShadowPlane p)
{
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (!(length > 0.0f) || !std::isfinite(length))
        return kDefaultShadowPlane;
    const float k = 1.0f / length;
    return {p.a * k, p.b * k, p.c * k, p.d * k};
}

void RandomizeShadowLight(ShadowPlane& plane, float spotPosition[4], Random& random)
{
    plane.a = float(RandomRange(random, 0, 255)) / 255.0f;
    plane.b = float(RandomRange(random, 0, 255)) / 255.0f;
    plane = NormalizeShadowPlane(plane);
    spotPosition[0] = float(RandomRange(random, -1000, 1000));
    spotPosition[1] = float(RandomRange(random, -1000, 1000));
}

void ThrowPlanarShadow(ViewBuffers& buffers, const Mesh& mesh, const ShadowPlane& plane,
                       const float light[4])
{
    if (buffers.shadowPoints.size() < mesh.vertexCount)
        buffers.shadowPoints.Reset(size_t(mesh.vertexCount) + mesh.vertexCount / 8 + 64,
                                   BlockFill::kAny);
    const Vec3* screen = mesh.screenVertices.data();
    Vec3* thrown = buffers.shadowPoints.data();
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        thrown[v] = ThrowPoint(plane, light, screen[v]);
}

void DrawPlanarShadow(ViewBuffers& buffers, const Mesh& mesh, const ScreenRegion& region)
{
    if (buffers.shadowPoints.size() < mesh.vertexCount)
        return;  // not thrown for this object
    const ShadowSpanData data{buffers.color.data(), buffers.shadowMask.data(), buffers.width,
                              region};
    const Vec3* thrown = buffers.shadowPoints.data();
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face face = mesh.faces[f];
        const uint32_t corner[3] = {face.a, face.b, face.c};
        ScreenPoint p[3];
        float z[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 s = thrown[corner[k]];
            p[k] = ToScreenPoint(s.x, s.y);
            z[k] = s.z;
        }
        // The walker covers rows top .. bottom - 1 and columns within the corners' range:
        // a triangle outside the region on either axis darkens nothing there. (Testing the
        // corners alone would drop a large triangle that covers the region with its corners
        // outside, and that would differ from one region to another.)
        const int32_t top = std::min({p[0].y, p[1].y, p[2].y});
        const int32_t bottom = std::max({p[0].y, p[1].y, p[2].y});
        const int32_t left = std::min({p[0].x, p[1].x, p[2].x});
        const int32_t right = std::max({p[0].x, p[1].x, p[2].x});
        if (bottom <= region.y0 || top >= region.y1 || right <= region.x0 || left >= region.x1)
            continue;
        RasterizeDepthTriangle(p, z, ShadowSpan, 0, &data);
    }
}

void ReserveLightDepthImages(LightDepthImages& images, uint32_t vertexCount, int32_t width,
                             int32_t height)
{
    const size_t vertices = size_t(vertexCount) + 20;
    const size_t pixels = size_t(width) * size_t(height) + 40;
    for (LightDepthImage& image : images.light) {
        if (image.rotated.size() < vertices)
            image.rotated.Reset(vertices, BlockFill::kAny);
        if (image.depth.size() < pixels)
            image.depth.Reset(pixels, BlockFill::kAny);
        image.width = width;
        image.height = height;
    }
    images.allocated = true;
}

void ReleaseLightDepthImages(LightDepthImages& images)
{
    for (LightDepthImage& image : images.light) {
        image.rotated = {};
        image.depth = {};
        image.width = image.height = 0;
    }
    images.allocated = false;
}

Mat3 LightFrameRotation(Vec3 t)
{
    // Rodrigues' turn about k = t x (0, 0, -1) / |...| by the angle between t and (0, 0, -1).
    const Vec3 u{-t.y, t.x, 0.0f};
    const float s = std::sqrt(u.x * u.x + u.y * u.y);
    const float c = -t.z;
    if (!(s > 1.0e-6f)) {
        Mat3 m = IdentityMatrix3();
        if (c < 0.0f) {  // the light straight behind: half a turn about x
            m(1, 1) = -1.0f;
            m(2, 2) = -1.0f;
        }
        return m;
    }
    const Vec3 k = u * (1.0f / s);
    const float v = 1.0f - c;
    Mat3 m;
    m(0, 0) = c + k.x * k.x * v;
    m(0, 1) = k.x * k.y * v - k.z * s;
    m(0, 2) = k.x * k.z * v + k.y * s;
    m(1, 0) = k.y * k.x * v + k.z * s;
    m(1, 1) = c + k.y * k.y * v;
    m(1, 2) = k.y * k.z * v - k.x * s;
    m(2, 0) = k.z * k.x * v - k.y * s;
    m(2, 1) = k.z * k.y * v + k.x * s;
    m(2, 2) = c + k.z * k.z * v;
    // The program's transforms multiply a row vector by the matrix: the transpose.
    return TransposeMatrix3(m);
}

void BuildLightDepthImages(LightDepthImages& images, const Mesh& mesh, const Lights& lights,
                           int32_t centreX, int32_t centreY)
{
    LightJob job{&images, &mesh, &lights, centreX, centreY};
    ParallelRun(BuildOneLightImage, &job, 0, 3);
}
