#include "render/frame_renderer.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>

#include "base/parallel.h"
#include "mesh/mesh.h"
#include "render/env_bump_span.h"
#include "render/lines.h"
#include "render/octal_tree_overlay.h"
#include "render/overlays.h"
#include "render/pixel_light_spans.h"
#include "render/pixel_ops.h"
#include "render/spans.h"
#include "render/spot_light.h"
#include "render/tessellation_area.h"
#include "render/transparency.h"
#include "render/view_buffers.h"
#include "texture/fur.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"

namespace {

// The rasterizer (walker with its span built in) of each mode drawn by TriangleWorker; null
// where the mode's span is not part of this renderer yet (its faces are then skipped).
constexpr std::array<TriangleRasterizer, kShadingModeCount> kTriangleRasterizers = [] {
    std::array<TriangleRasterizer, kShadingModeCount> r{};
    r[size_t(ShadingMode::kEnvironment)] = EnvTriangle;
    r[size_t(ShadingMode::kBump)] = BumpTriangle;
    r[size_t(ShadingMode::kTexture)] = TexturedTriangle;
    r[size_t(ShadingMode::kDoubleTexture)] = DoubleTextureTriangle;
    r[size_t(ShadingMode::kBumpTexture)] = BumpTextureTriangle;
    return r;
}();

// The start of the colour and depth buffers, left to the region workers when nothing
// draws before them: each clears its own region just before its faces reach it, so the
// clearing runs on every worker and the region is in the cache when the drawing starts.
struct RegionClear {
    bool on = false;
    uint32_t colour = 0;
    bool depth = true;  // weighted transparency writes every depth of its region itself
};

struct FrameJob {
    FrameContext* frame;
    ShadingMode mode;
    int32_t regionCount;
    ScreenRegion regions[4];
    RegionClear clear;
    // Two bands: the share of the vertices in view the first one holds (-1 when none are in
    // view), the routine their workers run, and the seconds each took.
    double firstBandShare = -1.0;
    ParallelRoutine bandRoutine = nullptr;
    float busy[2] = {};
};

// The region's colour and depth cleared, when the frame left that to its workers.
void ClearRegion(const FrameJob& job, const ScreenRegion& r)
{
    if (!job.clear.on)
        return;
    ViewBuffers& b = job.frame->buffers;
    const size_t columns = size_t(r.x1 - r.x0);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const size_t at = size_t(y) * size_t(b.width) + size_t(r.x0);
        Fill32(b.color.data() + at, columns, job.clear.colour);
        if (job.clear.depth)
            Fill32(b.depth.data() + at, columns, std::bit_cast<uint32_t>(kFarDepth));
    }
}

// Byte k of the fixed pseudo-random table behind ChunkTint.
constexpr uint32_t TintByte(uint32_t k)
{
    uint32_t x = k * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x >> 24;
}

// The texture a frame samples and the factor on its coordinates.
struct TextureChoice {
    const uint32_t* texture;
    TexParams params;
    float uvScale;
};
TextureChoice ChooseTexture(const FrameContext& frame)
{
    if (frame.settings.smallTextureMode)
        return {frame.maps.smallTexture.data(), kSmallTextureParams, 1.0f / 16.0f};
    return {frame.maps.texture.data(), kTextureParams, 1.0f};
}

// Texture coordinates as the walkers take them; kept far inside the float-to-int range so
// an extreme texture scale cannot turn a texel index into undefined behaviour.
inline float LimitUv(float x) { return ClampFloat(x, -1.0e6f, 1.0e6f); }

// A light-map texel addressed by a view-space normal: row 255 ny + 255, column 255 nx + 255.
inline int32_t SphereLightIndex(Vec3 n)
{
    const int32_t row = RoundToInt(ClampFloat(255.0f * n.y + 255.0f, 0.0f, 511.0f));
    const int32_t column = RoundToInt(ClampFloat(255.0f * n.x + 255.0f, 0.0f, 511.0f));
    return row * kLightMapSize + column;
}
inline uint32_t SphereLightTexel(const uint32_t* map, Vec3 n) { return map[SphereLightIndex(n)]; }

inline Float4 ColourToFloat4(uint32_t c)
{
    return Float4{float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), 0.0f};
}

// True when the face lies wholly above or below the rows of the region. Exact: a face
// covers rows top.y .. bottom.y - 1.
inline bool OutsideRows(const ScreenPoint p[3], const ScreenRegion& r)
{
    const int32_t top = std::min({p[0].y, p[1].y, p[2].y});
    const int32_t bottom = std::max({p[0].y, p[1].y, p[2].y});
    return bottom <= r.y0 || top >= r.y1;
}

// The face's corner positions into p, unless no row of the face is in the region's rows
// (OutsideRows): tested on the loaded values, so that a face of the other band costs its
// three loads and no round trip through p.
[[gnu::always_inline]] inline bool CornersInRows(const ScreenPoint* points, const Face& face,
                                                 const ScreenRegion& r, ScreenPoint p[3])
{
    const ScreenPoint a = points[face.a], b = points[face.b], c = points[face.c];
    const int32_t top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    if (bottom <= r.y0 || top >= r.y1)
        return false;
    p[0] = a, p[1] = b, p[2] = c;
    return true;
}

// True when no row of the face can reach the region's columns. A row's ends step from the
// corners by rounded slopes, so they may stray a pixel per 1024 rows past the corners'
// columns; the margin covers that.
inline bool OutsideColumns(const ScreenPoint p[3], const ScreenRegion& r)
{
    const int32_t left = std::min({p[0].x, p[1].x, p[2].x});
    const int32_t right = std::max({p[0].x, p[1].x, p[2].x});
    const int32_t rows = std::max({p[0].y, p[1].y, p[2].y}) - std::min({p[0].y, p[1].y, p[2].y});
    const int32_t margin = 2 + rows / 1024;
    return right + margin <= r.x0 || left - margin >= r.x1;
}

// The faces of a frame as the workers walk them, read into locals once so that the loop
// does not reload them through the frame records after every store.
struct FaceWalk {
    const Face* faces;
    const Vec3* viewFaceNormals;  // null: "backface culling" is off
    uint32_t faceCount;

    explicit FaceWalk(const FrameContext& frame)
        : faces(frame.mesh.faces.data()),
          viewFaceNormals(frame.settings.backfaceCulling ? frame.mesh.viewFaceNormals.data()
                                                         : nullptr),
          faceCount(frame.mesh.faceCount)
    {}
    // A face looks away when the z of its view normal has its sign bit clear: +0 is culled,
    // -0 drawn.
    bool Culled(uint32_t face) const
    {
        return viewFaceNormals && !std::signbit(viewFaceNormals[face].z);
    }
};

// What the vertex pass computes besides the walker positions.
// The band paths split the view's rows where the object's vertices do: the vertex pass
// counts them in this many buckets of rows (per part of the pass).
constexpr uint32_t kBandBuckets = 256;

struct VertexPassJob {
    FrameContext* frame;
    VertexColour shade;
    uint32_t partCount;
    uint32_t* rowCounts;  // null, or kBandBuckets counts per part: the vertices in view rows
    bool corners;         // the interpolating band modes: texels, and, without a colour, the
                          // environment coordinates as the shades
};

// Per vertex, once per frame: the walker position and, for the light-map modes, the colour
// (from the sphere light map by the view normal, or by the spot-light formula).
void VertexPass(void* context, uint32_t parameter)
{
    const VertexPassJob& job = *static_cast<const VertexPassJob*>(context);
    const Mesh& mesh = job.frame->mesh;
    ViewBuffers& b = job.frame->buffers;
    const uint32_t part = parameter & 0xFF;
    const uint32_t first = uint32_t(uint64_t(mesh.vertexCount) * part / job.partCount);
    const uint32_t last = uint32_t(uint64_t(mesh.vertexCount) * (part + 1) / job.partCount);
    const Vec3* screen = mesh.screenVertices.data();
    const Vec3* normals = mesh.viewVertexNormals.data();
    ScreenPoint* points = b.vertexPoints.data();
    Float4* shades = b.vertexShades.data();
    const uint32_t* lightMap = job.frame->lights.sphereLightMap.data();
    for (uint32_t v = first; v < last; ++v)
        points[v] = ToScreenPoint(screen[v].x, screen[v].y);
    if (job.rowCounts) {
        uint32_t* counts = job.rowCounts + part * kBandBuckets;
        const uint32_t height = uint32_t(b.height);
        // y * kBandBuckets / height without a division per vertex: with m = ceil(2^40 /
        // height), (n m) >> 40 is n / height rounded down for every n = y * kBandBuckets
        // below 2^24 (y and height below 2^16; walker rows are int16).
        const uint64_t m = ((uint64_t(1) << 40) + height - 1) / height;
        for (uint32_t v = first; v < last; ++v) {
            const uint32_t y = uint32_t(points[v].y);  // rows above the view wrap past it
            if (y < height)
                ++counts[(uint64_t(y) * kBandBuckets * m) >> 40];
        }
    }
    if (job.shade == VertexColour::kLightMap) {
        // The light map (1 MB) has left the caches by the next frame, and neighbouring
        // vertices read texels rows apart: each lookup waits for memory unless its line is
        // asked for some vertices ahead (heart, "Gouraud Shading and Texture Mapping": about
        // 6 % off the frame).
        constexpr uint32_t kAhead = 32;
        for (uint32_t v = first; v < last; ++v) {
            if (v + kAhead < last)
                _mm_prefetch(
                    reinterpret_cast<const char*>(lightMap + SphereLightIndex(normals[v + kAhead])),
                    _MM_HINT_T0);
            shades[v] = ColourToFloat4(SphereLightTexel(lightMap, normals[v]));
        }
    } else if (job.shade == VertexColour::kSpotLight) {
        SpotLightColours(job.frame->lights, screen, normals, shades, first, last);
    } else if (job.corners) {
        for (uint32_t v = first; v < last; ++v) {
            const Vec3 n = normals[v];
            shades[v] = Float4{255.0f * n.x + 255.0f, 255.0f * n.y + 255.0f, n.z, 0.0f};
        }
    }
    // A vertex's corners are shared by about six faces: their texels are made once here.
    if (job.corners) {
        const TexCoord* uv = mesh.texCoords.data();
        const float uvScale = ChooseTexture(*job.frame).uvScale;
        Float4* texels = b.vertexTexels.data();
        for (uint32_t v = first; v < last; ++v)
            texels[v] =
                Float4{LimitUv(uv[v].u * uvScale), LimitUv(uv[v].v * uvScale), screen[v].z, 0.0f};
    }
}

void RunVertexPass(FrameContext& frame, VertexColour shade, bool corners = false,
                   uint32_t* rowCounts = nullptr)
{
    ReserveVertexScratch(frame.buffers, frame.mesh.vertexCount);
    // Waking the crew costs a few microseconds, tens when its threads sleep.
    const bool split = frame.mesh.vertexCount >= 8192 && frame.settings.workerCount != 1;
    VertexPassJob job{&frame, shade, split ? 2u : 1u, rowCounts, corners};
    if (job.partCount == 1)
        VertexPass(&job, 0);
    else
        ParallelRun(&frame.buffers.crew, VertexPass, &job, 0, int32_t(job.partCount));
}

void DrawNodes(FrameContext& frame)
{
    const Mesh& mesh = frame.mesh;
    ViewBuffers& b = frame.buffers;
    if (frame.settings.displayShadow)
        DrawPlanarShadow(b, mesh, ScreenRegion{0, b.height, 0, b.width});
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3 s = mesh.screenVertices[i];
        const ScreenPoint p = ToScreenPoint(s.x, s.y);
        if (p.x >= 0 && p.x < b.width && p.y >= 0 && p.y < b.height)
            b.color[size_t(p.y) * size_t(b.width) + size_t(p.x)] = 0xFFFFFFFFu;
    }
}

// A light-map texel addressed by a view-space normal the way the line modes address it: the
// x-derived coordinate selects the row (the triangle modes use the y-derived one).
inline uint32_t LineLightTexel(const uint32_t* map, Vec3 n)
{
    const int32_t row = RoundToInt(ClampFloat(255.0f * n.x + 255.0f, 0.0f, 511.0f));
    const int32_t column = RoundToInt(ClampFloat(255.0f * n.y + 255.0f, 0.0f, 511.0f));
    return map[row * kLightMapSize + column];
}

// The line modes: every unique edge from vertex b to vertex a, culled by the view normal of
// vertex a, with the mode's run and carried vectors.
// Each band worker walks every edge and writes only its own rows.
void DrawEdgeLines(FrameContext& frame, ShadingMode mode, const ScreenRegion& region)
{
    const Mesh& mesh = frame.mesh;
    ViewBuffers& b = frame.buffers;
    if (frame.settings.displayShadow)
        DrawPlanarShadow(b, mesh, region);
    LineTarget target{b.color.data(), b.depth.data(), b.width,   b.height,
                      nullptr,        0x0000FF00u,    region.y0, region.y1};
    LineRun run = LineRun::kMap;
    const uint32_t* lightMap = nullptr;
    switch (mode) {
    case ShadingMode::kGouraudLine:
        run = LineRun::kGouraud;
        lightMap = frame.lights.sphereLightMap.data();
        break;
    case ShadingMode::kTexturedLineEnvironment:
        // note: the carried vector is the spot map's texel, whose blue and green bytes then
        // address the same map.
        lightMap = frame.lights.spotLightMap.data();
        target.map = lightMap;
        break;
    case ShadingMode::kTexturedLine: target.map = frame.maps.texture.data(); break;
    default: run = LineRun::kPlain; break;
    }
    const Vec3* screen = mesh.screenVertices.data();
    const Vec3* normals = mesh.viewVertexNormals.data();
    const TexCoord* uv = mesh.texCoords.data();
    const bool culling = frame.settings.backfaceCulling;
    const auto carried = [&](uint32_t v) {
        if (lightMap)
            return ColourToFloat4(LineLightTexel(lightMap, normals[v]));
        if (mode == ShadingMode::kTexturedLine)
            return Float4{LimitUv(uv[v].u), LimitUv(uv[v].v), 0.0f, 0.0f};
        return Float4{};
    };
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const Edge edge = mesh.edges[e];
        if (culling && !std::signbit(normals[edge.a].z))
            continue;
        LineEnd from = LineEndAt(screen[edge.b], Float4{});
        LineEnd to = LineEndAt(screen[edge.a], Float4{});
        if (std::max(from.y, to.y) < region.y0 || std::min(from.y, to.y) >= region.y1)
            continue;
        from.c = carried(edge.b);
        to.c = carried(edge.a);
        DrawLine(from, to, run, target);
    }
}

void RunWorkers(ParallelRoutine routine, FrameJob& job, uint32_t parameterBase)
{
    if (job.regionCount == 1)
        routine(&job, parameterBase);
    else
        ParallelRun(&job.frame->buffers.crew, routine, &job, parameterBase, job.regionCount);
}

void SetRegions(FrameJob& job, int32_t width, int32_t height, int32_t split)
{
    const int32_t hw = width / 2, hh = height / 2;
    job.regionCount = split;
    if (split == 1) {
        job.regions[0] = {0, height, 0, width};
    } else if (split == 2) {
        job.regions[0] = {0, hh, 0, width};
        job.regions[1] = {hh, height, 0, width};
    } else {
        job.regions[0] = {0, hh, 0, hw};
        job.regions[1] = {0, hh, hw, width};
        job.regions[2] = {hh, height, 0, hw};
        job.regions[3] = {hh, height, hw, width};
    }
}

// The row where the two bands of the band paths meet: the end of the bucket of rows by which
// `share` of the vertices in view lie above (counts of both parts of the vertex pass), or
// the middle of the view when none is in view. An object seldom fills the view evenly (the
// heart's lower half holds three times the work of its upper half in the start view), and
// the frame waits for the slower band; where the bands meet does not change a pixel. The
// share starts at half and the frames move it to where the bands took as long
// (BalanceBands): a band's work follows its vertices only roughly (its pixels count too).
// The split records the share it gave the first band.
int32_t BandSplitRow(FrameJob& job, const uint32_t* rowCounts, int32_t height, double share)
{
    uint64_t total = 0;
    for (uint32_t k = 0; k < 2 * kBandBuckets; ++k)
        total += rowCounts[k];
    uint64_t above = 0;
    for (uint32_t k = 0; k < kBandBuckets && total != 0; ++k) {
        above += rowCounts[k] + rowCounts[kBandBuckets + k];
        if (double(above) >= share * double(total)) {
            job.firstBandShare = double(above) / double(total);
            // rows y with y * kBandBuckets / height <= k end here
            return int32_t(((k + 1) * uint64_t(height) + kBandBuckets - 1) / kBandBuckets);
        }
    }
    job.firstBandShare = -1.0;
    return height / 2;
}

// A band worker timed: its seconds go to the job, for the next frame's split.
void TimedBandWorker(void* context, uint32_t parameter)
{
    FrameJob& job = *static_cast<FrameJob*>(context);
    const auto start = std::chrono::steady_clock::now();
    job.bandRoutine(context, parameter);
    job.busy[parameter & 1] =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

// The next frame's share of the vertices for the first band, from this frame's times: each
// band's seconds per share of the vertices, and the share at which both would take as long,
// moved halfway towards (a busy moment of the machine on one band should not swing it).
void BalanceBands(const FrameJob& job, ViewBuffers& buffers)
{
    const double above = job.firstBandShare;
    if (job.regionCount != 2 || !(above > 0.0 && above < 1.0) || !(job.busy[0] > 0.0f) ||
        !(job.busy[1] > 0.0f))
        return;
    const double first = job.busy[0] / above, second = job.busy[1] / (1.0 - above);
    const double balanced = second / (first + second);
    buffers.bandShare = std::clamp(0.5 * (buffers.bandShare + balanced), 0.1, 0.9);
}

// The two band workers, timed, and the split balanced for the next frame.
void RunBands(ParallelRoutine routine, FrameJob& job, uint32_t parameterBase)
{
    if (job.regionCount != 2) {
        RunWorkers(routine, job, parameterBase);
        return;
    }
    job.bandRoutine = routine;
    RunWorkers(TimedBandWorker, job, parameterBase);
    BalanceBands(job, job.frame->buffers);
}

// Two full-width bands meeting at row `split`.
void SetBands(FrameJob& job, int32_t width, int32_t height, int32_t split)
{
    job.regionCount = 2;
    job.regions[0] = {0, split, 0, width};
    job.regions[1] = {split, height, 0, width};
}

// Calls one method of the frame's hooks, when there are any.
void RunHook(FrameContext& frame, void (FrameHooks::*stage)(FrameContext&))
{
    if (frame.settings.hooks)
        (frame.settings.hooks->*stage)(frame);
}

// The colour start of a frame: the previous picture faded with motion blur, else cleared
// (to white in "Fur rendering").
void StartColour(FrameContext& frame, ShadingMode mode)
{
    ViewBuffers& b = frame.buffers;
    if (frame.settings.motionBlur)
        MotionBlurFade(b.color.data(), b.width, b.height);
    else
        Fill32(b.color.data(), size_t(b.width) * size_t(b.height),
               mode == ShadingMode::kFur ? 0xFFFFFFFFu : 0u);
}

// The ground the planar shadow falls on ("display shadow"): the texture tiled over the
// view, or the fractal as computed at view size.
void LayShadowGround(FrameContext& frame)
{
    ViewBuffers& b = frame.buffers;
    const size_t W = size_t(b.width);
    for (int32_t y = 0; y < b.height; ++y) {
        uint32_t* row = b.color.data() + size_t(y) * W;
        if (frame.settings.mandelbrotContent) {
            CopyElements(row, b.fractal.data() + size_t(y) * W, W);
        } else {
            const uint32_t* texRow = frame.maps.texture.data() + (y & 511) * kTextureSize;
            for (size_t x = 0; x < W; ++x)
                row[x] = texRow[x & 511];
        }
    }
}

// The rasterizer of each per-pixel lighting mode (the quadrant path).
constexpr std::array<LitRasterizer, kShadingModeCount> kLitRasterizers = [] {
    std::array<LitRasterizer, kShadingModeCount> r{};
    r[size_t(ShadingMode::kPhong)] = PhongTriangle;
    r[size_t(ShadingMode::kPhongTexture)] = PhongTextureTriangle;
    r[size_t(ShadingMode::kGlass)] = GlassTriangle;
    r[size_t(ShadingMode::kGlassTexture)] = GlassTextureTriangle;
    r[size_t(ShadingMode::kWeightedTransparency)] = WeightedTriangle;
    r[size_t(ShadingMode::kDepthPeeling)] = PeelTriangle;
    r[size_t(ShadingMode::kFur)] = FurSurfaceTriangle;
    return r;
}();

bool UsesBumps(ShadingMode mode)
{
    return mode == ShadingMode::kPhong || mode == ShadingMode::kPhongTexture ||
           mode == ShadingMode::kGlass || mode == ShadingMode::kGlassTexture;
}

LitTargets MakeLitTargets(FrameContext& frame, ShadingMode mode, const ScreenRegion& region)
{
    ViewBuffers& b = frame.buffers;
    const TextureChoice tex = ChooseTexture(frame);
    LitTargets t;
    t.span.color = b.color.data();
    t.span.depth = b.depth.data();
    t.span.width = b.width;
    t.span.region = region;
    t.wideLanes = WideLanesAvailable();
    t.span.texture = tex.texture;
    t.span.tex = tex.params;
    t.span.bumpMap = frame.maps.bumpMap.data();
    t.height = b.height;
    SetLitLights(t, frame.lights.shade);
    t.bumpStrength = UsesBumps(mode) ? float(std::clamp(frame.settings.rpBumps, 0, 3)) : 0.0f;
    const LightDepthImages* shadows = frame.settings.lightDepthImages;
    if (frame.settings.showRpShadows && shadows && shadows->allocated)
        t.lightShadow = &shadows->light[0];
    t.furMap = b.furMap.size() >= size_t(kFurMapBytes) ? b.furMap.data() : nullptr;
    t.surfaceFace = b.layerStart.data();
    if (mode == ShadingMode::kPhong || mode == ShadingMode::kPhongTexture) {
        t.surfaceA = b.surfaceNormals.data();
        t.surfaceT = b.surfaceTexels.data();
    }
    // Strands stay five pixels inside the view: 5 < x <= W - 5, 5 < y <= H - 5.
    t.strandBox = {6, b.height - 4, 6, b.width - 4};
    t.layerCount = b.layerCount.data();
    t.layerStart = b.layerStart.data();
    t.layerPool = b.layerPool.data();
    return t;
}

// Bit 7 of a face's bin byte (ViewBuffers::faceRegions): the face is culled. The lit walks
// skip it; the depth pre-passes, which draw every face, do not.
constexpr uint8_t kCulledBin = 0x80;

struct FaceBinJob {
    const FrameJob* job;
    uint32_t partCount;
};

// One part of the faces into their bins: the same tests as OutsideRows and OutsideColumns,
// with the face's extent found once for every region.
void BinFacesPart(void* context, uint32_t parameter)
{
    const FaceBinJob& bin = *static_cast<const FaceBinJob*>(context);
    const FrameJob& job = *bin.job;
    FrameContext& frame = *job.frame;
    const FaceWalk walk(frame);
    const uint32_t part = parameter & 0xFF;
    const uint32_t first = uint32_t(uint64_t(walk.faceCount) * part / bin.partCount);
    const uint32_t last = uint32_t(uint64_t(walk.faceCount) * (part + 1) / bin.partCount);
    const ScreenPoint* points = frame.buffers.vertexPoints.data();
    uint8_t* bins = frame.buffers.faceRegions.data();
    for (uint32_t f = first; f < last; ++f) {
        const Face face = walk.faces[f];
        const ScreenPoint a = points[face.a], b = points[face.b], c = points[face.c];
        const int32_t top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
        const int32_t margin = 2 + (bottom - top) / 1024;
        const int32_t left = std::min({a.x, b.x, c.x}) - margin;
        const int32_t right = std::max({a.x, b.x, c.x}) + margin;
        uint8_t bits = walk.Culled(f) ? kCulledBin : 0;
        for (int32_t k = 0; k < job.regionCount; ++k) {
            const ScreenRegion& r = job.regions[k];
            if (bottom > r.y0 && top < r.y1 && right > r.x0 && left < r.x1)
                bits = uint8_t(bits | (1u << k));
        }
        bins[f] = bits;
    }
}

// Room for the Phong modes' surface seen at every pixel (kept while large enough).
void ReserveSurfaceScratch(ViewBuffers& b)
{
    const size_t pixels = size_t(b.width) * size_t(b.height);
    if (b.surfaceNormals.size() < pixels) {
        b.surfaceNormals.Reset(pixels, BlockFill::kAny);
        b.surfaceTexels.Reset(pixels, BlockFill::kAny);
    }
}

// Every face's bin for the frame's regions, before the workers start, so that each worker
// sets up only the faces that can reach its region instead of testing all of them in each
// of its passes.
void BinLitFaces(const FrameJob& job)
{
    ViewBuffers& b = job.frame->buffers;
    const uint32_t faces = job.frame->mesh.faceCount;
    if (b.faceRegions.size() < faces)
        b.faceRegions.Reset(size_t(faces) + faces / 8 + 64, BlockFill::kAny);
    FaceBinJob bin{&job, faces >= 16384 && job.frame->settings.workerCount != 1 ? 2u : 1u};
    if (bin.partCount == 1)
        BinFacesPart(&bin, 0);
    else
        ParallelRun(&b.crew, BinFacesPart, &bin, 0, int32_t(bin.partCount));
}

// A lit face's walker input: the corners' positions, then the view normals as the
// attribute and (u, v, z) as t.
struct LitFaces {
    const ScreenPoint* points;
    const Vec3* screen;
    const Vec3* normals;
    const TexCoord* uv;
    float uvScale;

    explicit LitFaces(const FrameContext& frame)
        : points(frame.buffers.vertexPoints.data()), screen(frame.mesh.screenVertices.data()),
          normals(frame.mesh.viewVertexNormals.data()), uv(frame.mesh.texCoords.data()),
          uvScale(ChooseTexture(frame).uvScale)
    {}
    // The depth pre-passes' input: the corners' positions and depths.
    void DepthCorners(const Face& face, ScreenPoint p[3], float z[3]) const
    {
        p[0] = points[face.a], p[1] = points[face.b], p[2] = points[face.c];
        z[0] = screen[face.a].z, z[1] = screen[face.b].z, z[2] = screen[face.c].z;
    }
    void Corners(const Face& face, TriangleInput& tri) const
    {
        tri.p[0] = points[face.a];
        tri.p[1] = points[face.b];
        tri.p[2] = points[face.c];
    }
    void Attributes(const Face& face, TriangleInput& tri) const
    {
        const uint32_t corner[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = corner[k];
            const Vec3 n = normals[v];
            tri.a[k] = Float4{n.x, n.y, n.z, 0.0f};
            tri.t[k] =
                Float4{LimitUv(uv[v].u * uvScale), LimitUv(uv[v].v * uvScale), screen[v].z, 0.0f};
        }
    }
};

// The faces in bin `bit` (culled ones too), depth only, in face order: the depth pre-pass
// of one worker's region. draw(p, z, face) walks one face.
template <class Draw>
void BinnedDepthPrepass(const FrameContext& frame, uint8_t bit, Draw&& draw)
{
    const uint8_t* bins = frame.buffers.faceRegions.data();
    const Face* faces = frame.mesh.faces.data();
    const LitFaces lit(frame);
    ScreenPoint p[3];
    float z[3];
    for (uint32_t f = 0; f < frame.mesh.faceCount; ++f) {
        if (!(bins[f] & bit))
            continue;
        lit.DepthCorners(faces[f], p, z);
        draw(p, z, f);
    }
}

// The faces whose rows meet `rows` (and columns `columns`), with the view normal as the
// attribute, to draw(triangle, tint, face); the tint is the face's chunk tint when
// `tinted`, else 0. With bins, only the faces of bin `bit` that are not culled (the bins
// stand for the region tests); without, every face is tested.
template <class Draw>
void WalkFaces(FrameContext& frame, const ScreenRegion& rows, const ScreenRegion& columns,
               bool tinted, const uint8_t* bins, uint8_t bit, Draw&& draw)
{
    const Mesh& mesh = frame.mesh;
    const uint32_t* faceChunk =
        tinted && mesh.faceChunk.size() >= mesh.faceCount ? mesh.faceChunk.data() : nullptr;
    const FaceWalk walk(frame);
    const LitFaces lit(frame);
    TriangleInput tri;
    for (uint32_t f = 0; f < walk.faceCount; ++f) {
        if (bins) {
            if ((bins[f] & (bit | kCulledBin)) != bit)
                continue;
        } else if (walk.Culled(f)) {
            continue;
        }
        const Face face = walk.faces[f];
        lit.Corners(face, tri);
        if (!bins && (OutsideRows(tri.p, rows) || OutsideColumns(tri.p, columns)))
            continue;
        lit.Attributes(face, tri);
        draw(tri, tinted ? ChunkTint(faceChunk ? faceChunk[f] : 0) : 0, f);
    }
}

// WalkFaces to `rasterize`.
void WalkLitFaces(FrameContext& frame, const LitTargets& targets, const ScreenRegion& rows,
                  LitRasterizer rasterize, const uint8_t* bins = nullptr, uint8_t bit = 0)
{
    // The strands' roots reach past the region's columns as well as its rows.
    const ScreenRegion columns =
        rasterize == FurStrandTriangle
            ? ScreenRegion{0, 0, rows.x0 - kStrandReach, rows.x1 + kStrandReach}
            : rows;
    // The glass, weighted and fur spans do not read the tint: those walks skip it.
    const bool tinted = rasterize == VisibleSurfaceTriangle || rasterize == PhongTriangle ||
                        rasterize == PhongTextureTriangle || rasterize == PeelTriangle;
    WalkFaces(frame, rows, columns, tinted, bins, bit,
              [&](const TriangleInput& tri, uint32_t tint, uint32_t f) {
                  rasterize(tri, targets, tint, f);
              });
}

// Rows of a band of "Weighted transparency": the band's four nearest depths of every pixel
// (16 bytes each, 1.5 MB for a band of the 1520-pixel view) stay in the processor's cache
// while its faces are sorted into them and lit against them.
constexpr int32_t kLayerBandRows = 64;

// "Weighted transparency" over one worker region, band of rows after band. The region's
// faces are listed by the bands their rows reach; then for each band its four nearest
// depths are sorted from every face (culled ones too), the faces not culled are lit
// against them, and the nearest is kept in the depth buffer. Each pixel sees the same
// fragments as in one pass over the region, and neither the sorted depths nor the
// saturating sums depend on the order of the faces, so the bytes are the same.
void DrawWeightedRegion(FrameContext& frame, const LitTargets& regionTargets, uint32_t index,
                        uint8_t bit)
{
    ViewBuffers& b = frame.buffers;
    const ScreenRegion region = regionTargets.span.region;
    const int32_t W = b.width;
    const uint32_t bands = uint32_t((region.y1 - region.y0 + kLayerBandRows - 1) / kLayerBandRows);
    const uint8_t* bins = b.faceRegions.data();
    const Face* faces = frame.mesh.faces.data();
    const uint32_t faceCount = frame.mesh.faceCount;
    const ScreenPoint* points = b.vertexPoints.data();

    // The bands a face's rows [top, bottom) reach, as the region bins test rows.
    const auto bandRange = [&](uint32_t f, uint32_t& first, uint32_t& last) {
        const Face face = faces[f];
        const int32_t ya = points[face.a].y, yb = points[face.b].y, yc = points[face.c].y;
        const int32_t top = std::max(std::min({ya, yb, yc}), region.y0);
        const int32_t bottom = std::min(std::max({ya, yb, yc}), region.y1);
        first = uint32_t(top - region.y0) / kLayerBandRows;
        last = bottom > top ? uint32_t(bottom - 1 - region.y0) / kLayerBandRows + 1 : first;
    };
    // Room for the bands of any region of the view and for the faces of the whole object
    // (with a quarter more for those listed in two bands): the bands move from frame to
    // frame (BalanceBands), and the lists must not be made anew each time.
    Block<uint32_t>& starts = b.bandStarts[index];
    const size_t mostBands = size_t(b.height / kLayerBandRows) + 2;
    if (starts.size() < mostBands)
        starts.Reset(mostBands);
    // Each face of the bin with each band it reaches: counted, then listed.
    const auto eachListing = [&](auto&& use) {
        for (uint32_t f = 0; f < faceCount; ++f) {
            if (!(bins[f] & bit))
                continue;
            uint32_t first, last;
            bandRange(f, first, last);
            for (uint32_t k = first; k < last; ++k)
                use(f, k);
        }
    };
    uint32_t* start = starts.data();
    std::fill(start, start + bands + 1, 0u);
    eachListing([&](uint32_t, uint32_t k) { ++start[k + 1]; });
    for (uint32_t k = 0; k < bands; ++k)
        start[k + 1] += start[k];
    Block<uint32_t>& list = b.bandFaces[index];
    // Zero-filled, so that its pages are touched now and not one by one in later frames.
    if (list.size() < start[bands])
        list.Reset(std::max(size_t(start[bands]), size_t(faceCount)) * 5 / 4 + 64);
    uint32_t* listed = list.data();
    eachListing([&](uint32_t f, uint32_t k) { listed[start[k]++] = f; });
    // The fill moved each start to the next band's; one step back restores them.
    for (uint32_t k = bands; k > 0; --k)
        start[k] = start[k - 1];
    start[0] = 0;

    const size_t bandFloats = 4 * size_t(kLayerBandRows) * size_t(W);
    Block<float>& layerBlock = b.bandLayers[index];
    if (layerBlock.size() < bandFloats)
        layerBlock.Reset(bandFloats, BlockFill::kAny);
    float* layers = layerBlock.data();
    const LitFaces lit(frame);
    const size_t columns = size_t(region.x1 - region.x0);
    TriangleInput tri;
    for (uint32_t k = 0; k < bands; ++k) {
        const int32_t y0 = region.y0 + int32_t(k) * kLayerBandRows;
        const ScreenRegion band{y0, std::min(y0 + kLayerBandRows, region.y1), region.x0, region.x1};
        for (int32_t y = band.y0; y < band.y1; ++y)
            Fill32(layers + 4 * (size_t(y - y0) * size_t(W) + size_t(region.x0)), 4 * columns,
                   std::bit_cast<uint32_t>(kFarDepth));
        const LayerSortRegionData sort{layers, W, band, y0};
        for (uint32_t i = start[k]; i < start[k + 1]; ++i) {
            ScreenPoint p[3];
            float z[3];
            lit.DepthCorners(faces[listed[i]], p, z);
            LayerSortTriangle(p, z, sort);
        }
        LitTargets targets = regionTargets;
        targets.span.region = band;
        targets.span.depth = layers;
        targets.layerFirstRow = y0;
        {
            LitBatch batch(targets, WeightedGroup, WeightedWideGroup);
            for (uint32_t i = start[k]; i < start[k + 1]; ++i) {
                const uint32_t f = listed[i];
                if (bins[f] & kCulledBin)
                    continue;
                lit.Corners(faces[f], tri);
                lit.Attributes(faces[f], tri);
                batch.Add(tri);
            }
        }
        // The overlays that test depth afterwards see the nearest surface.
        for (int32_t y = band.y0; y < band.y1; ++y) {
            float* depth = b.depth.data() + size_t(y) * size_t(W);
            const float* four = layers + 4 * size_t(y - y0) * size_t(W);
            int32_t x = region.x0;
            for (; x + 4 <= region.x1; x += 4) {  // the first of each four, four at a time
                const __m128 a =
                    _mm_shuffle_ps(_mm_loadu_ps(four + 4 * x), _mm_loadu_ps(four + 4 * x + 4),
                                   _MM_SHUFFLE(0, 0, 0, 0));
                const __m128 b =
                    _mm_shuffle_ps(_mm_loadu_ps(four + 4 * x + 8), _mm_loadu_ps(four + 4 * x + 12),
                                   _MM_SHUFFLE(0, 0, 0, 0));
                _mm_storeu_ps(depth + x, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            }
            for (; x < region.x1; ++x)
                depth[x] = four[4 * x];
        }
    }
}

// The depth-only pass of depth peeling over the whole view, on the frame thread before the
// workers: the fragment counts and the pool laid out from them. False when the pool cannot
// hold the view's fragments.
bool LearnLayers(FrameContext& frame, ShadingMode mode)
{
    ViewBuffers& b = frame.buffers;
    const Vec3* positions = frame.mesh.screenVertices.data();
    if (mode == ShadingMode::kDepthPeeling) {
        std::fill(b.layerCount.begin(), b.layerCount.end(), uint8_t(0));
        const LayerCountData data{b.layerCount.data(), b.width, b.height};
        DepthPrepass(frame.mesh, DepthPrepassKind::kAllFaces, positions, LayerCountSpan, &data);
        return BuildLayerPool(b);
    }
    return true;
}

// One worker's region in a per-pixel lighting mode: the mode's own pass over the region
// first (the nearest depths for glass, the sorted layers for peeling, the surface seen for
// Phong and fur), then the faces.
void DrawLitRegion(FrameContext& frame, ShadingMode mode, const ScreenRegion& region,
                   uint32_t index)
{
    ViewBuffers& b = frame.buffers;
    const LitTargets targets = MakeLitTargets(frame, mode, region);
    const uint8_t* bins = b.faceRegions.data();
    const uint8_t bit = uint8_t(1u << index);
    if (mode == ShadingMode::kGlass || mode == ShadingMode::kGlassTexture) {
        const DepthMinSpanData data{b.depth.data(), b.width, region};
        BinnedDepthPrepass(frame, bit, [&](const ScreenPoint p[3], const float z[3], uint32_t) {
            NearestDepthTriangle(p, z, data);
        });
    } else if (mode == ShadingMode::kWeightedTransparency) {
        // The four nearest depths of a pixel do not depend on the order they come in, so
        // each region sorts its own.
        DrawWeightedRegion(frame, targets, index, bit);
        return;
    } else if (mode == ShadingMode::kDepthPeeling) {
        const LayerInsertData data{b.layerCount.data(), b.layerStart.data(), b.layerPool.data(),
                                   b.width, region};
        BinnedDepthPrepass(frame, bit, [&](const ScreenPoint p[3], const float z[3], uint32_t f) {
            RasterizeDepthTriangle(p, z, LayerInsertSpan, f, &data);
        });
    } else {
        // Phong and fur: no face seen yet.
        for (int32_t y = region.y0; y < region.y1; ++y)
            Fill32(b.layerStart.data() + size_t(y) * size_t(b.width) + size_t(region.x0),
                   size_t(region.x1 - region.x0), 0xFFFFFFFFu);
        WalkLitFaces(frame, targets, region, VisibleSurfaceTriangle, bins, bit);
        if (targets.surfaceA) {
            LightSeenSurface(targets, mode == ShadingMode::kPhongTexture);
            return;
        }
    }
    if (mode == ShadingMode::kGlass || mode == ShadingMode::kGlassTexture) {
        // The fragments of all the region's faces lit in full groups.
        const bool textured = mode == ShadingMode::kGlassTexture;
        LitBatch batch(targets, textured ? GlassTextureGroup : GlassGroup,
                       textured ? GlassTextureWideGroup : GlassWideGroup);
        WalkFaces(frame, region, region, false, bins, bit,
                  [&](const TriangleInput& tri, uint32_t, uint32_t) { batch.Add(tri); });
        return;
    }
    // Every quadrant mode has its rasterizer (the split test draws each one).
    assert(kLitRasterizers[size_t(mode)]);
    WalkLitFaces(frame, targets, region, kLitRasterizers[size_t(mode)], bins, bit);
}

// The fur strands of one region, after every region's surface is drawn: roots from the
// region grown by the strands' reach, strands landing only in the region.
void FurStrandWorker(void* context, uint32_t parameter)
{
    const FrameJob& job = *static_cast<const FrameJob*>(context);
    FrameContext& frame = *job.frame;
    const LitTargets targets = MakeLitTargets(frame, job.mode, job.regions[parameter & 0xFF]);
    if (!targets.furMap)
        return;
    const ScreenRegion& r = targets.span.region;
    const ScreenRegion roots{std::max(r.y0 - kStrandReach, 0),
                             std::min(r.y1 + kStrandReach, frame.buffers.height), r.x0, r.x1};
    WalkLitFaces(frame, targets, roots, FurStrandTriangle);
}

// How many regions the per-pixel lighting modes split the view into: four quadrants where
// there are four processors or more; on fewer, two bands split as the band modes' are
// (measured on two processors: Phong on the heart a quarter faster than four quadrants
// sharing two). workerCount 1, 2 or 4 chooses.
int32_t LitRegionCount(const RenderSettings& settings)
{
    if (settings.workerCount == 1 || settings.workerCount == 2 || settings.workerCount == 4)
        return settings.workerCount;
    return ProcessorCount() >= 4 ? 4 : 2;
}

// The frame's faces into the colour and depth buffers, by the mode's path. False when the
// depth-peeling layers of the view do not fit their pool (nothing is drawn then).
bool Rasterize(FrameContext& frame, ShadingMode mode, const RegionClear& clear)
{
    const ShadingModeInfo& info = ModeInfo(mode);
    const int32_t W = frame.buffers.width, H = frame.buffers.height;
    const bool single = frame.settings.workerCount == 1;
    uint32_t rowCounts[2 * kBandBuckets] = {};
    if (info.path == ModePath::kLightMapBands || info.path == ModePath::kTriangleBands)
        RunVertexPass(frame, info.vertexColour,
                      info.path == ModePath::kTriangleBands || info.interpolated,
                      single ? nullptr : rowCounts);
    FrameJob job{&frame, mode, 1, {}, clear};
    switch (info.path) {
    case ModePath::kDirect:
        // The line modes in row bands; the nodes in one pass.
        SetRegions(job, W, H, single || mode == ShadingMode::kNodes ? 1 : 2);
        RunWorkers(ClassicWorker, job, kLinePathBit);
        break;
    case ModePath::kTriangleBands:
        if (single)
            SetRegions(job, W, H, 1);
        else
            SetBands(job, W, H, BandSplitRow(job, rowCounts, H, frame.buffers.bandShare));
        RunBands(TriangleWorker, job, kLinePathBit | kEnvironmentBit);
        break;
    case ModePath::kLightMapBands:
        if (single)
            SetRegions(job, W, H, 1);
        else
            SetBands(job, W, H, BandSplitRow(job, rowCounts, H, frame.buffers.bandShare));
        RunBands(ClassicWorker, job, 0);
        break;
    case ModePath::kQuadrants: {
        const int32_t litRegions = LitRegionCount(frame.settings);
        RunVertexPass(frame, info.vertexColour, false, litRegions == 2 ? rowCounts : nullptr);
        if (litRegions == 2)
            SetBands(job, W, H, BandSplitRow(job, rowCounts, H, frame.buffers.bandShare));
        else
            SetRegions(job, W, H, litRegions);
        if (!LearnLayers(frame, mode))
            return false;
        BinLitFaces(job);
        if (mode == ShadingMode::kPhong || mode == ShadingMode::kPhongTexture)
            ReserveSurfaceScratch(frame.buffers);
        RunBands(TriangleWorker, job, 0);
        // The strands read the surface of every region, so they wait for all of it.
        if (mode == ShadingMode::kFur)
            RunWorkers(FurStrandWorker, job, 0);
        if (mode == ShadingMode::kDepthPeeling)
            KeepNearestLayer(frame.buffers);
        break;
    }
    }
    return true;
}

}  // namespace

uint32_t ChunkTint(uint32_t faceChunk)
{
    const uint32_t c = faceChunk & 0xFFFF;
    const uint32_t n =
        TintByte(c) | TintByte(c + 1) << 8 | TintByte(c + 2) << 16 | TintByte(c + 3) << 24;
    const uint32_t t = std::rotl(c + n, 4);
    return (t & 0xFFFF0000u) | ((t & 0xFF) << 8) | ((t >> 8) & 0xFF);
}

void MotionBlurFade(uint32_t* color, int32_t width, int32_t height)
{
    const size_t w = size_t(width);
    if (height < 4) {
        Fill32(color, w * size_t(height), 0u);
        return;
    }
    Fill32(color, w, 0u);
    const __m128i one = _mm_set1_epi8(1);
    // In place and in address order: the row above and the group to the left already hold
    // this frame's values, which smears the picture down and to the right.
    const size_t end = w + w * size_t(height - 4);
    for (size_t i = w; i < end; i += 4) {
        __m128i* g = reinterpret_cast<__m128i*>(color + i);
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color + i + w));
        const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color + i - w));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color + i - 4));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color + i + 4));
        const __m128i mean = _mm_avg_epu8(_mm_avg_epu8(below, above), _mm_avg_epu8(left, right));
        _mm_storeu_si128(g, _mm_subs_epu8(mean, one));
    }
    Fill32(color + end, w, 0u);
}

void DepthPrepass(const Mesh& mesh, DepthPrepassKind kind, const Vec3* positions,
                  DepthSpanRoutine span, const void* spanData, const DepthPrepassOptions& options)
{
    const bool scaled = kind == DepthPrepassKind::kScaled;
    const bool oneChunk = kind == DepthPrepassKind::kOneChunk;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (oneChunk && (f >= mesh.faceChunk.size() || mesh.faceChunk[f] != options.chunk))
            continue;
        const Face face = mesh.faces[f];
        ScreenPoint p[3];
        float z[3];
        const uint32_t corner[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            Vec3 v = positions[corner[k]];
            if (scaled)
                v = Vec3{v.x * options.scale.x, v.y * options.scale.y, v.z * options.scale.z} +
                    options.offset;
            p[k] = ToScreenPoint(v.x, v.y);
            z[k] = v.z;
        }
        RasterizeDepthTriangle(p, z, span, f, spanData);
    }
}

void TriangleWorker(void* context, uint32_t parameter)
{
    const FrameJob& job = *static_cast<const FrameJob*>(context);
    FrameContext& frame = *job.frame;
    const Mesh& mesh = frame.mesh;
    const uint32_t index = parameter & 0xFF;
    const ScreenRegion region = job.regions[index];
    ClearRegion(job, region);

    const TriangleRasterizer rasterize = kTriangleRasterizers[size_t(job.mode)];
    const TextureChoice tex = ChooseTexture(frame);
    if (frame.settings.displayShadow)
        DrawPlanarShadow(frame.buffers, mesh, region);
    if (ModeInfo(job.mode).path == ModePath::kQuadrants) {
        DrawLitRegion(frame, job.mode, region, index);
        return;
    }
    if (!rasterize)
        return;

    SpanTargets targets;
    targets.color = frame.buffers.color.data();
    targets.depth = frame.buffers.depth.data();
    targets.width = frame.buffers.width;
    targets.region = region;
    targets.texture = tex.texture;
    targets.tex = tex.params;
    targets.envMap = frame.lights.spotLightMap.data();
    targets.bumpMap = frame.maps.bumpMap.data();

    const bool environment = parameter & kEnvironmentBit;
    const bool haveChunks = mesh.faceChunk.size() >= mesh.faceCount;
    const ScreenPoint* points = frame.buffers.vertexPoints.data();
    const Float4* shades = frame.buffers.vertexShades.data();  // environment coordinates
    const Float4* texels = frame.buffers.vertexTexels.data();
    const Vec3* normals = mesh.viewVertexNormals.data();
    TriangleInput tri;
    const FaceWalk walk(frame);
    const uint32_t* faceChunk = haveChunks ? mesh.faceChunk.data() : nullptr;
    // The faces are sorted by chunk, so the tint changes only between runs of faces.
    uint32_t tintChunk = 0, tint = ChunkTint(0);
    for (uint32_t f = 0; f < walk.faceCount; ++f) {
        if (walk.Culled(f))
            continue;
        const Face face = walk.faces[f];
        const uint32_t corner[3] = {face.a, face.b, face.c};
        if (!CornersInRows(points, face, region, tri.p))
            continue;
        for (int k = 0; k < 3; ++k) {
            tri.a[k] = shades[corner[k]];
            tri.t[k] = texels[corner[k]];
        }
        if (!environment) {
            for (int k = 0; k < 3; ++k) {
                const Vec3 n = normals[corner[k]];
                tri.a[k] = Float4{n.x, n.y, n.z, 0.0f};
            }
        }
        // The tint only for faces that reach the region (about half of a band's faces do not).
        const uint32_t chunk = faceChunk ? faceChunk[f] : 0;
        if (chunk != tintChunk) {
            tintChunk = chunk;
            tint = ChunkTint(chunk);
        }
        rasterize(tri, targets, tint);
    }
}

void ClassicWorker(void* context, uint32_t parameter)
{
    const FrameJob& job = *static_cast<const FrameJob*>(context);
    FrameContext& frame = *job.frame;
    const Mesh& mesh = frame.mesh;
    const ScreenRegion region = job.regions[parameter & 0xFF];
    ClearRegion(job, region);
    if (mesh.faceCount == 0)
        return;
    if (job.mode == ShadingMode::kNodes) {
        DrawNodes(frame);
        return;
    }
    if (parameter & kLinePathBit) {
        DrawEdgeLines(frame, job.mode, region);
        return;
    }
    if (frame.settings.displayShadow)
        DrawPlanarShadow(frame.buffers, mesh, region);

    // note: "small texture mode" samples the small texture with coordinates / 16 here too, as
    // in the other textured modes; the full texture indexed with the small texture's mask
    // would show only its first two rows.
    const TextureChoice tex = ChooseTexture(frame);
    SpanTargets targets;
    targets.color = frame.buffers.color.data();
    targets.depth = frame.buffers.depth.data();
    targets.width = frame.buffers.width;
    targets.region = region;
    targets.texture = tex.texture;
    targets.tex = tex.params;
    const FlatSpanData flat{targets.color, targets.depth, targets.width, region.y0, region.y1};

    const ShadingModeInfo& info = ModeInfo(job.mode);
    const bool shaded = info.interpolated;
    const TriangleRasterizer rasterize = info.textured ? ColorTexturedTriangle : ColorTriangle;
    const ScreenPoint* points = frame.buffers.vertexPoints.data();
    const Float4* shades = frame.buffers.vertexShades.data();
    const Float4* texels = frame.buffers.vertexTexels.data();
    const Vec3* screen = mesh.screenVertices.data();
    TriangleInput tri;
    float z[3];
    const FaceWalk walk(frame);
    for (uint32_t f = 0; f < walk.faceCount; ++f) {
        if (walk.Culled(f))
            continue;
        const Face face = walk.faces[f];
        const uint32_t corner[3] = {face.a, face.b, face.c};
        if (!CornersInRows(points, face, region, tri.p))
            continue;
        if (shaded) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = corner[k];
                tri.a[k] = shades[v];
                tri.t[k] = texels[v];
            }
            rasterize(tri, targets, 0);
            continue;
        }
        // Flat: the mean of the three corners' light-map colours, per byte, (c0 + c1 + c2) *
        // 0x5555 >> 16 (which is the sum / 3 rounded down except just below multiples of 3).
        // The sums are whole numbers up to 765, so the three lanes are truncated, multiplied
        // and packed at once with the same results.
        const Float4 sum = shades[face.a] + shades[face.b] + shades[face.c];
        const __m128i whole = _mm_cvttps_epi32(__m128(sum));
        const __m128i mean = _mm_srli_epi32(_mm_madd_epi16(whole, _mm_set1_epi32(0x5555)), 16);
        const __m128i words = _mm_packus_epi32(mean, mean);
        const uint32_t colour =
            uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0x00FFFFFFu;
        for (int k = 0; k < 3; ++k)
            z[k] = screen[corner[k]].z;
        FlatTriangle(tri.p, z, colour, flat);
    }
}

FrameResult RenderScene(ViewBuffers& buffers, Mesh& mesh, ViewState& view, const TextureMaps& maps,
                        const Lights& lights, const RenderSettings& settings)
{
    FrameContext frame{buffers, mesh, view, maps, lights, settings};
    FrameResult result;
    const ShadingMode mode =
        settings.shadingMode < ShadingMode::kCount ? settings.shadingMode : ShadingMode::kFur;

    // The region workers clear colour and depth themselves unless something draws into the
    // view before them (the shadow's ground, the faded picture, the Bezier patch tool).
    RegionClear clear;
    clear.on = mesh.vertexCount != 0 && !settings.tools.bezierSelected && !settings.motionBlur &&
               !settings.displayShadow;
    clear.colour = mode == ShadingMode::kFur ? 0xFFFFFFFFu : 0u;
    clear.depth = mode != ShadingMode::kWeightedTransparency;
    if (!settings.tools.bezierSelected && !clear.on)
        StartColour(frame, mode);
    if (mesh.vertexCount != 0) {
        const size_t pixels = size_t(buffers.width) * size_t(buffers.height);
        if (!clear.on)
            Fill32(buffers.depth.data(), pixels, std::bit_cast<uint32_t>(kFarDepth));
        UpdateViewTransform(view, mesh, settings.tools,
                            settings.workerCount == 1 ? nullptr : &buffers.crew);
        if (settings.showRpShadows && settings.lightDepthImages) {
            ReserveLightDepthImages(*settings.lightDepthImages, mesh.vertexCount, buffers.width,
                                    buffers.height);
            BuildLightDepthImages(*settings.lightDepthImages, mesh, lights, view.centreX,
                                  view.centreY);
        }
        // Only the planar shadow reads the mask (192 KB at 1520 x 1008).
        if (settings.displayShadow) {
            Fill32(buffers.shadowMask.data(), buffers.shadowMask.size(), 0u);
            LayShadowGround(frame);
        }
        PlaceInView(view, mesh, settings.tools);
        // With a Bezier object selected the colour start above is skipped; the view is
        // cleared here instead, whether or not the patch tool builds the object this frame.
        if (settings.tools.bezierSelected)
            Fill32(buffers.color.data(), pixels, 0u);
        RunHook(frame, &FrameHooks::Animate);
        if (settings.displayShadow)
            ThrowPlanarShadow(buffers, mesh, settings.shadowPlane, lights.spotPositions[0]);

        result.layersRefused = !Rasterize(frame, mode, clear);
        if (result.layersRefused && clear.on) {
            // Refused before any worker ran: the view is cleared, and nothing drawn.
            StartColour(frame, mode);
            Fill32(buffers.depth.data(), pixels, std::bit_cast<uint32_t>(kFarDepth));
        }

        RunHook(frame, &FrameHooks::DrawNormals);
        if (settings.submitDeformation || view.submitRequested) {
            result.submitted = true;
            result.deformationSubmitted =
                SubmitViewEdits(view, mesh, settings.tools, settings.submitDeformation);
        }
        RunHook(frame, &FrameHooks::DrawEditOverlays);
        if (settings.drawValenceEdges)
            DrawValenceEdges(buffers, mesh, settings.markCollidedEdges);
        if (settings.showChunks)
            DrawChunkMarkers(buffers, mesh);
        DrawInsideVertexMarkers(buffers, mesh);
        if (settings.tessellationAreaOn)
            DrawTessellationArea(buffers, settings.tessellationArea);
        if (settings.octalTree)
            DrawOctalTree(buffers, view, *settings.octalTree);
    }
    RunHook(frame, &FrameHooks::DrawLateOverlays);
    return result;
}
