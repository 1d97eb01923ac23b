#include "render/pixel_light_spans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lit_fixture.h"
#include "render/env_bump_span.h"
#include "render/spans.h"

using lit_test::Grey;
using lit_test::LitView;
using lit_test::Quad;

namespace {

// One quad as a frame draws it, as face number `face`; the Phong modes first find the
// surface seen at each pixel.
void Draw(LitRasterizer rasterize, LitView& view, float z, Float4 normal,
          uint32_t tint = 0xFFFFFFFFu, uint32_t face = 0)
{
    const LitTargets t = view.Targets();
    if (rasterize == PhongTriangle || rasterize == PhongTextureTriangle)
        for (const TriangleInput& tri : Quad(z, normal))
            VisibleSurfaceTriangle(tri, t, tint, face);
    for (const TriangleInput& tri : Quad(z, normal))
        rasterize(tri, t, tint, face);
}

// The glass modes read the nearest depth of every pixel, drawn before the faces.
void NearestDepths(LitView& view, std::initializer_list<float> depths)
{
    const DepthMinSpanData data{
        view.depth.data(), LitView::kWidth, {0, LitView::kHeight, 0, LitView::kWidth}};
    for (float z : depths)
        for (const TriangleInput& tri : Quad(z, Float4{}))
            RasterizeDepthTriangle(tri.p, std::vector<float>{z, z, z}.data(), NearestDepthSpan, 0,
                                   &data);
}

}  // namespace

TEST(PhongSpan, LightsBothSidesAlikeAndKeepsTheNearestSurface)
{
    LitView view;
    view.SetLights(100, 30, 50);
    // |d| = 1 either way: 100 diffuse + 50 specular = 150, times the tint byte 255, >> 8.
    Draw(PhongTriangle, view, 5.0f, Float4{0, 0, -1, 0});
    EXPECT_EQ(view.color[3], Grey(149));
    EXPECT_EQ(view.depth[3], 5.0f);
    LitView back;
    back.SetLights(100, 30, 50);
    Draw(PhongTriangle, back, 5.0f, Float4{0, 0, 1, 0});
    EXPECT_EQ(back.color, view.color);

    // A farther or equally deep surface is hidden; the tint scales the light per channel.
    Draw(PhongTriangle, view, 6.0f, Float4{0, 0, -1, 0}, 0, 1);
    Draw(PhongTriangle, view, 5.0f, Float4{0, 0, -1, 0}, 0, 2);
    EXPECT_EQ(view.color[3], Grey(149));
    Draw(PhongTriangle, view, 4.0f, Float4{0, 0, -1, 0}, 0x00FF0080u, 3);
    // (The normal's length comes from the approximate reciprocal square root, so the light
    // is a hair under 150.)
    EXPECT_EQ(view.color[3] & 0xFFFF00u, 0x950000u);
    EXPECT_NEAR(int(view.color[3] & 0xFF), 150 * 128 >> 8, 1);
}

TEST(PhongSpan, ZeroNormalLightsAsZeroNotNaN)
{
    // A zero-area face has a zero normal; opposite normals interpolate through zero.
    LitView phong, glass;
    phong.SetLights(100, 30, 50);
    glass.SetLights(100, 30, 50);
    Draw(PhongTriangle, phong, 5.0f, Float4{});
    EXPECT_EQ(phong.color[3], 0u) << "no light reaches a zero normal";
    EXPECT_EQ(phong.depth[3], 5.0f);
    NearestDepths(glass, {5.0f});
    Draw(GlassTriangle, glass, 5.0f, Float4{});
    EXPECT_EQ(glass.color[3], Grey(30)) << "the front shows the ambient light only";
}

TEST(GlassSpan, AddsEverySurfaceAndShowsTheFrontAsHighlightAndAmbient)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> surfaces;  // depth, normal z
        uint32_t expected;
    };
    // Lights: diffuse 100, ambient 20, specular 50; d = -normal z.
    const Case cases[] = {
        {"one front surface: specular + ambient", {{5, -1}}, Grey(70)},
        {"a surface behind it adds diffuse + ambient", {{5, -1}, {9, -1}}, Grey(70 + 120)},
        {"a back surface turned away adds ambient only", {{5, -1}, {9, 1}}, Grey(70 + 20)},
        {"within 1.5 of the front is front too", {{5, -1}, {6.4f, -1}}, Grey(140)},
        {"the sum saturates", {{5, -1}, {9, -1}, {12, -1}}, Grey(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LitView view;
        view.SetLights(100, 20, 50);
        for (const auto& [z, nz] : c.surfaces)
            NearestDepths(view, {z});
        for (const auto& [z, nz] : c.surfaces)
            Draw(GlassTriangle, view, z, Float4{0, 0, nz, 0});
        EXPECT_EQ(view.color[3], c.expected);
    }
}

TEST(BumpPerturbation, SlopeOfTheHeightMap)
{
    std::vector<uint8_t> h(512 * 512, 77);
    // A flat map gives no slope anywhere, so bumps change nothing.
    for (float u : {0.0f, 2.0f, 255.5f, 510.0f, 600.0f})
        EXPECT_EQ(BumpPerturbation(h.data(), u, u)[0], 0.0f);

    // Heights rising to the right by 2 a column: left minus right = -4 everywhere inside.
    for (int32_t i = 0; i < 512 * 512; ++i)
        h[size_t(i)] = uint8_t(2 * (i % 512) / 4);
    const Float4 p = BumpPerturbation(h.data(), 100.25f, 200.5f);
    EXPECT_NEAR(p[0], 0.0043f * -1.0f, 1e-6f);
    EXPECT_EQ(p[1], 0.0f);
    // The differences are signed bytes: 0 minus 255 is +1, not -255.
    h.assign(h.size(), 0);
    for (int32_t i = 0; i < 512 * 512; i += 2)
        h[size_t(i)] = 255;
    EXPECT_NEAR(BumpPerturbation(h.data(), 101.0f, 50.0f)[0], 0.0f, 1e-6f);
    h.assign(h.size(), 0);
    h[size_t(50 * 512 + 102)] = 255;
    EXPECT_NEAR(BumpPerturbation(h.data(), 101.0f, 50.0f)[0], 0.0043f, 1e-6f);
}

TEST(BumpPerturbation, StaysInsideTheMapAtItsLastRowsAndForNaN)
{
    // An exactly sized map: the last texels' neighbours below wrap to the first rows
    // (a read past the end shows under the address sanitizer).
    std::vector<uint8_t> h(512 * 512);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = uint8_t(i * 7 / 3);
    for (float u : {510.0f, 511.9f, 1e9f, -5.0f, NAN})
        for (float v : {510.0f, 511.9f, 1e9f, -5.0f, NAN}) {
            const Float4 p = BumpPerturbation(h.data(), u, v);
            EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << u << " " << v;
        }
}
