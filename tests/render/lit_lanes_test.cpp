// The lit modes draw four or eight pixels at a time (one per lane), the rest through the
// same lanes or alone, and glass and weighted transparency group the fragments of many
// rows and faces: a pixel's bytes must not depend on which group it falls in, on the
// width, nor on where its region starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

#include "render/lit_batch.h"
#include "render/lit_pixel.h"
#include "render/pixel_light_spans.h"
#include "render/spans.h"
#include "render/transparency.h"
#include "render/view_buffers.h"
#include "texture/lights.h"

namespace {

constexpr int32_t kW = 24, kH = 9;

// Two overlapping faces whose left edges run down column 0, so that every row starts at the
// region's left end and is cut into groups differently as that end moves; rows of every
// length give tails of every size. Normals, texture positions and depths vary everywhere.
std::vector<TriangleInput> Faces()
{
    TriangleInput a;
    a.p[0] = {0, 0}, a.p[1] = {kW, 1}, a.p[2] = {0, kH};
    a.a[0] = Float4{0.3f, 0.2f, -0.9f, 0}, a.a[1] = Float4{-0.6f, 0.1f, -0.7f, 0};
    a.a[2] = Float4{0.1f, -0.5f, 0.8f, 0};
    a.t[0] = Float4{3.7f, 500.2f, 4.0f, 0}, a.t[1] = Float4{40.1f, 7.3f, 9.0f, 0};
    a.t[2] = Float4{511.6f, 30.9f, 6.0f, 0};
    TriangleInput b = a;
    b.p[1] = {kW - 3, kH}, b.p[2] = {0, kH};
    b.a[1] = Float4{0.7f, 0.7f, 0.1f, 0};
    b.t[0][2] = 4.5f, b.t[1][2] = 3.0f, b.t[2][2] = 12.0f;
    return {a, b};
}

// The start-up lights (light 0's specular lights the fourth byte too), made once.
const Lights& StartLights()
{
    static const Lights lights = [] {
        Lights l;
        InitLights(l);
        return l;
    }();
    return lights;
}

struct View {
    std::vector<uint32_t> color = std::vector<uint32_t>(kW * kH, 0x10203040u);
    std::vector<float> depth = std::vector<float>(4 * kW * kH, kFarDepth);
    std::vector<uint32_t> seen = std::vector<uint32_t>(kW * kH, 0xFFFFFFFFu);
    std::vector<Float4> surfaceA = std::vector<Float4>(kW * kH);
    std::vector<Float4> surfaceT = std::vector<Float4>(kW * kH);
    std::vector<uint32_t> texture = std::vector<uint32_t>(512 * 512);
    std::vector<uint8_t> bumps = std::vector<uint8_t>(512 * 512);

    View()
    {
        for (size_t i = 0; i < texture.size(); ++i) {
            texture[i] = uint32_t(i * 2654435761u);
            bumps[i] = uint8_t(i * 40503u >> 7);
        }
    }
    LitTargets Targets(int32_t left)
    {
        LitTargets t;
        t.span.color = color.data();
        t.span.depth = depth.data();
        t.span.width = kW;
        t.span.region = {0, kH, left, kW};
        t.span.texture = texture.data();
        t.span.tex = kTextureParams;
        t.span.bumpMap = bumps.data();
        t.height = kH;
        t.bumpStrength = 2.0f;
        t.surfaceFace = seen.data();
        SetLitLights(t, StartLights().shade);
        return t;
    }
};

enum class Kind {
    kPhong,
    kPhongTexture,
    kPhongByFace,
    kGlass,
    kGlassTexture,
    kWeighted,
    kWeightedWide
};

// The colours of the view drawn in `kind` by a region starting at column `left`.
std::vector<uint32_t> Draw(Kind kind, int32_t left, bool wide = false)
{
    View v;
    LitTargets t = v.Targets(left);
    t.wideLanes = wide;
    const std::vector<TriangleInput> faces = Faces();
    const auto prepass = [&](DepthSpanRoutine span, const void* data) {
        for (const TriangleInput& f : faces) {
            const float z[3] = {f.t[0][2], f.t[1][2], f.t[2][2]};
            RasterizeDepthTriangle(f.p, z, span, 0, data);
        }
    };
    const auto draw = [&](LitRasterizer rasterize) {
        for (uint32_t i = 0; i < faces.size(); ++i)
            rasterize(faces[i], t, 0x80FF40C0u + i, i);
    };
    switch (kind) {
    case Kind::kPhong:
    case Kind::kPhongTexture:
        t.surfaceA = v.surfaceA.data();
        t.surfaceT = v.surfaceT.data();
        draw(VisibleSurfaceTriangle);
        LightSeenSurface(t, kind == Kind::kPhongTexture);
        break;
    case Kind::kPhongByFace:
        // The per-pixel lighting of each face where it is seen, as LightSeenSurface must give.
        draw(VisibleSurfaceTriangle);
        draw(PhongTriangle);
        break;
    case Kind::kGlass:
    case Kind::kGlassTexture: {
        const DepthMinSpanData data{v.depth.data(), kW, t.span.region};
        prepass(NearestDepthSpan, &data);
        draw(kind == Kind::kGlass ? GlassTriangle : GlassTextureTriangle);
        break;
    }
    case Kind::kWeighted:
    case Kind::kWeightedWide: {
        t.bumpStrength = 0.0f;
        t.wideLanes = kind == Kind::kWeightedWide;
        const LayerSortRegionData data{v.depth.data(), kW, t.span.region};
        prepass(LayerSortRegionSpan, &data);
        draw(WeightedTriangle);
        break;
    }
    }
    return v.color;
}

}  // namespace

TEST(LitLanes, APixelGetsTheSameBytesWhereverItsGroupOfFourStarts)
{
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {{"phong", Kind::kPhong},       {"phong texture", Kind::kPhongTexture},
                 {"glass", Kind::kGlass},       {"glass texture", Kind::kGlassTexture},
                 {"weighted", Kind::kWeighted}, {"weighted, eight lanes", Kind::kWeightedWide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == Kind::kWeightedWide && !WideLanesAvailable())
            continue;
        const std::vector<uint32_t> whole = Draw(c.kind, 0);
        EXPECT_GT(std::count(whole.begin(), whole.end(), 0x10203040u), 0) << "not covered";
        EXPECT_LT(std::count(whole.begin(), whole.end(), 0x10203040u), kW * kH / 2);
        for (int32_t left = 1; left <= 3; ++left) {
            const std::vector<uint32_t> part = Draw(c.kind, left);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 3; x < kW; ++x)
                    ASSERT_EQ(part[y * kW + x], whole[y * kW + x])
                        << "left " << left << ", pixel " << x << ", " << y;
        }
    }
}

// The glass and weighted modes queue the fragments of many faces and light them four or
// eight at a time, across rows and faces, with fragments of one pixel in the same group.
// Drawn three times over in one batch (more fragments than the queue holds), the faces must
// give the bytes of each face drawn three times on its own, in both widths.
TEST(LitLanes, BatchedFragmentsGiveTheSameBytesHoweverTheyAreGrouped)
{
    const struct {
        const char* what;
        GroupLighter four, eight;
        LitRasterizer alone;
        bool weighted;
    } cases[] = {
        {"glass", GlassGroup, GlassWideGroup, GlassTriangle, false},
        {"glass texture", GlassTextureGroup, GlassTextureWideGroup, GlassTextureTriangle, false},
        {"weighted", WeightedGroup, WeightedWideGroup, WeightedTriangle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto draw = [&](bool batched, bool wide) {
            View v;
            LitTargets t = v.Targets(0);
            t.wideLanes = wide;
            if (c.weighted)
                t.bumpStrength = 0.0f;  // glass keeps the bumps
            const std::vector<TriangleInput> faces = Faces();
            const LayerSortRegionData sort{v.depth.data(), kW, t.span.region};
            const DepthMinSpanData nearest{v.depth.data(), kW, t.span.region};
            for (const TriangleInput& f : faces) {
                const float z[3] = {f.t[0][2], f.t[1][2], f.t[2][2]};
                if (c.weighted)
                    RasterizeDepthTriangle(f.p, z, LayerSortRegionSpan, 0, &sort);
                else
                    RasterizeDepthTriangle(f.p, z, NearestDepthSpan, 0, &nearest);
            }
            if (batched) {
                LitBatch batch(t, c.four, c.eight);
                for (int round = 0; round < 3; ++round)
                    for (const TriangleInput& f : faces)
                        batch.Add(f);
            } else {
                for (int round = 0; round < 3; ++round)
                    for (const TriangleInput& f : faces)
                        c.alone(f, t, 0, 0);
            }
            return v.color;
        };
        const std::vector<uint32_t> alone = draw(false, false);
        EXPECT_EQ(draw(true, false), alone);
        if (WideLanesAvailable()) {
            EXPECT_EQ(draw(true, true), alone);
            EXPECT_EQ(draw(false, true), alone);
        }
    }
}

TEST(LitLanes, LightingTheSeenSurfaceGivesThePerFaceBytes)
{
    EXPECT_EQ(Draw(Kind::kPhong, 0), Draw(Kind::kPhongByFace, 0));
    EXPECT_EQ(Draw(Kind::kPhong, 2), Draw(Kind::kPhongByFace, 2));
    if (WideLanesAvailable()) {  // eight pixels at a time, then four, then one by one
        for (int32_t left : {0, 2, 5}) {
            EXPECT_EQ(Draw(Kind::kPhong, left, true), Draw(Kind::kPhongByFace, left)) << left;
            EXPECT_EQ(Draw(Kind::kPhongTexture, left, true), Draw(Kind::kPhongTexture, left))
                << left;
        }
    }
}

TEST(LitLanes, FilteredTexelsOfFourLanesAreThoseOfOnePixelAlsoAtTheTexturesLastTexel)
{
    // The lanes load a texel and its right neighbour together unless one of them is the
    // texture's last texel, whose neighbour wraps to the first.
    std::vector<uint32_t> texture(512 * 512);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = uint32_t(i * 2654435761u);
    SpanTargets tg;
    tg.texture = texture.data();
    tg.tex = kTextureParams;
    const float cases[][2] = {{0.25f, 0.5f},     {511.0f, 511.0f}, {511.75f, 511.5f},
                              {511.5f, 3.25f},   {7.5f, 511.9f},   {-0.5f, -3.0f},
                              {600.0f, 1000.0f}, {255.5f, 128.25f}};
    for (size_t first = 0; first < std::size(cases); first += 4) {
        alignas(16) float u[4], v[4];
        for (size_t k = 0; k < 4; ++k) {
            u[k] = cases[(first + k) % std::size(cases)][0];
            v[k] = cases[(first + k) % std::size(cases)][1];
        }
        __m128 lanes[4];
        lit_detail::LaneFilteredTexel(_mm_load_ps(u), _mm_load_ps(v), tg, lanes);
        alignas(16) float channel[4][4];
        for (int c = 0; c < 4; ++c)
            _mm_store_ps(channel[c], lanes[c]);
        for (size_t k = 0; k < 4; ++k) {
            const Float4 alone = lit_detail::FilteredTexel(Float4{u[k], v[k], 0, 0}, tg);
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(std::bit_cast<uint32_t>(channel[c][k]), std::bit_cast<uint32_t>(alone[c]))
                    << u[k] << ", " << v[k] << " channel " << c;
        }
    }
}
