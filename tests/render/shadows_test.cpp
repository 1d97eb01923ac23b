#include "render/shadows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "base/bits.h"
#include "mesh/rebuild.h"
#include "render/view_buffers.h"
#include "render_fixture.h"

namespace {

using render_test::Scene;

// A mesh holding only screen positions, for the planar shadow (which reads nothing else).
void SetScreenTriangles(Mesh& mesh, const std::vector<Vec3>& corners)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    for (size_t i = 0; i < corners.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k)
            v.push_back({corners[i + k].x, corners[i + k].y, corners[i + k].z});
        f.push_back({uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
    }
    mesh.vertexCount = uint32_t(v.size());
    mesh.faceCount = uint32_t(f.size());
    AllocateMeshArrays(mesh, MeshArraySet::kAll);
    for (size_t i = 0; i < v.size(); ++i)
        mesh.screenVertices[i] = Vec3{v[i].x, v[i].y, v[i].z};
    for (size_t i = 0; i < f.size(); ++i)
        mesh.faces[i] = f[i];
}

// The plane z = 0 with a light far straight in front: every point is thrown to (x, y, 2z),
// so a triangle's shadow is the triangle itself.
constexpr ShadowPlane kViewPlane{0.0f, 0.0f, 1.0f, 0.0f};

TEST(PlanarShadow, DarkensOncePerPixelSaturatingAndTheSameInEveryRegionSplit)
{
    Scene scene(64, 48);
    const float light[4] = {20.0f, 20.0f, -1.0e7f, 0.0f};
    // Two overlapping triangles, and a large one whose corners all lie outside the top
    // left quadrant but which covers part of it.
    SetScreenTriangles(scene.mesh, {{2, 2, 0},
                                    {30, 2, 0},
                                    {2, 30, 0},  //
                                    {10, 10, 0},
                                    {40, 10, 0},
                                    {10, 40, 0},  //
                                    {60, -20, 0},
                                    {-40, 46, 0},
                                    {60, 46, 0}});
    ViewBuffers& b = scene.buffers;
    const size_t pixels = size_t(b.width) * size_t(b.height);
    const auto draw = [&](const std::vector<ScreenRegion>& regions) {
        // Half the ground at 0x30 per byte, so that the subtraction must saturate.
        for (size_t p = 0; p < pixels; ++p)
            b.color[p] = p % 2 ? 0x00303030u : 0x00808080u;
        std::fill(b.shadowMask.begin(), b.shadowMask.end(), 0u);
        ThrowPlanarShadow(b, scene.mesh, kViewPlane, light);
        for (const ScreenRegion& r : regions)
            DrawPlanarShadow(b, scene.mesh, r);
        return std::vector<uint32_t>(b.color.begin(), b.color.begin() + pixels);
    };
    const int32_t W = b.width, H = b.height, hw = W / 2, hh = H / 2;
    const std::vector<uint32_t> whole = draw({{0, H, 0, W}});
    EXPECT_EQ(draw({{0, hh, 0, W}, {hh, H, 0, W}}), whole);
    EXPECT_EQ(draw({{0, hh, 0, hw}, {0, hh, hw, W}, {hh, H, 0, hw}, {hh, H, hw, W}}), whole);

    const auto at = [&](int32_t x, int32_t y) { return whole[size_t(y * W + x)]; };
    // (16, 15) lies under both small triangles: darkened once. (15, 15) is on the dark ground.
    EXPECT_EQ(at(16, 15), 0x003C3C3Cu);
    EXPECT_EQ(at(15, 15), 0u) << "saturates at 0";
    // Under the large triangle only; below it (its bottom row is not drawn).
    EXPECT_EQ(at(44, 40), 0x003C3C3Cu);
    EXPECT_EQ(at(2, 46), 0x00808080u);
    // Exactly the darkened pixels have their bit.
    for (int32_t p = 0; p < W * H; ++p) {
        const uint32_t ground = p % 2 ? 0x00303030u : 0x00808080u;
        const bool bit = b.shadowMask[size_t(p) >> 5] >> (p & 31) & 1;
        ASSERT_EQ(bit, whole[size_t(p)] != ground) << p;
    }
}

// Renders the scene (flat shading) with light 0 pointing along `towardsLight` and the
// shadow maps built, and calls check(x, y, z, shadowed) for every pixel the object covers,
// with (x, y, z) in object units about the view centre.
template <typename Check>
void ForEachCoveredPixel(Scene& scene, LightDepthImages& images, Vec3 towardsLight, Check check)
{
    Normalize3(towardsLight);
    scene.lights.shade[0].direction[0] = towardsLight.x;
    scene.lights.shade[0].direction[1] = towardsLight.y;
    scene.lights.shade[0].direction[2] = towardsLight.z;
    scene.settings.shadingMode = ShadingMode::kFlat;
    scene.settings.showRpShadows = true;
    scene.settings.lightDepthImages = &images;
    scene.Render();
    const ViewBuffers& b = scene.buffers;
    const float zoom = scene.view.zoom;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const float z = b.depth[size_t(y * b.width + x)];
            if (z >= kFarDepth)
                continue;
            check((float(x) - float(scene.view.centreX)) / zoom,
                  (float(y) - float(scene.view.centreY)) / zoom, z / zoom,
                  InLightShadow(images.light[0], float(x), float(y), z));
        }
}

TEST(LightShadowMap, TheLightRotationBringsTheLightOntoTheViewersSide)
{
    for (const Vec3 t : {Vec3{0, 0, -1}, Vec3{0, 0, 1}, Vec3{0.6f, 0, -0.8f},
                         Vec3{-0.48f, 0.6f, 0.64f}, Vec3{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << t.x << " " << t.y << " " << t.z);
        const Mat3 m = LightFrameRotation(t);
        const Vec3 r = TransformVector(m, t);
        EXPECT_NEAR(r.x, 0.0f, 1e-5f);
        EXPECT_NEAR(r.y, 0.0f, 1e-5f);
        EXPECT_NEAR(r.z, -1.0f, 1e-5f);
        // A turn: lengths and handedness kept.
        const Vec3 a = TransformVector(m, Vec3{1, 0, 0}), b = TransformVector(m, Vec3{0, 1, 0});
        EXPECT_NEAR(Dot3(a, a), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot3(a, b), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot3(Cross3(a, b), TransformVector(m, Vec3{0, 0, 1})), 1.0f, 1e-5f);
    }
}

TEST(LightShadowMap, ABoxAboveAPlaneShadowsThePlaneBesideIt)
{
    // A plane at z = 0.5 (far from the viewer) and a box over its middle at z -0.5 .. -0.2;
    // the light is to the right (+x) and in front, so the box throws its shadow to the left
    // onto the plane, 0.35 to 0.5 units beside it.
    Scene scene(128, 128);
    std::vector<Vertex> v = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}};
    std::vector<Face> f = {{0, 1, 2}, {0, 2, 3}};
    const Face cube[12] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                           {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    for (int i = 0; i < 8; ++i)
        v.push_back({i == 1 || i == 2 || i == 5 || i == 6 ? 0.25f : -0.25f,
                     i % 4 >= 2 ? 0.25f : -0.25f, i >= 4 ? -0.2f : -0.5f});
    for (const Face& c : cube)
        f.push_back({c.a + 4, c.b + 4, c.c + 4});
    NullProgress progress;
    ReplaceMesh(scene.mesh, v, f, progress);

    LightDepthImages images;
    size_t shadowed = 0, lit = 0;
    ForEachCoveredPixel(scene, images, Vec3{0.5f, 0, -1},
                        [&](float x, float y, float z, bool inShadow) {
                            const bool onPlane = z > 0.45f;
                            const bool central = std::abs(y) < 0.15f;
                            if (onPlane && central && x > -0.55f && x < -0.35f) {
                                EXPECT_TRUE(inShadow) << x << " " << y;
                                shadowed += inShadow;
                            } else if (!onPlane || x > 0.35f || x < -0.85f || std::abs(y) > 0.4f) {
                                // The box itself, and the plane away from the thrown box.
                                EXPECT_FALSE(inShadow) << x << " " << y << " " << z;
                                lit += !inShadow;
                            }
                        });
    EXPECT_GT(shadowed, 50u);
    EXPECT_GT(lit, 5000u);

    // "Real Phongs Shading" takes light 0 away exactly there: the thrown box is darker with
    // "show RP shadows" on, and the plane away from it is as bright as without.
    const auto pixel = [&](float x, float y) {
        return size_t(std::lround(y * scene.view.zoom + float(scene.view.centreY))) *
                   size_t(scene.buffers.width) +
               size_t(std::lround(x * scene.view.zoom + float(scene.view.centreX)));
    };
    const auto brightness = [&](size_t p) {
        const uint32_t c = scene.buffers.color[p];
        return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF);
    };
    scene.settings.shadingMode = ShadingMode::kPhong;
    scene.Render();
    const uint32_t inShadowOn = brightness(pixel(-0.45f, 0.0f));
    const uint32_t awayOn = brightness(pixel(0.7f, 0.7f));
    scene.settings.showRpShadows = false;
    scene.Render();
    EXPECT_LT(inShadowOn, brightness(pixel(-0.45f, 0.0f)));
    EXPECT_EQ(awayOn, brightness(pixel(0.7f, 0.7f)));
}

TEST(LightShadowMap, ALoneSpheresLitSideIsNeverShadowed)
{
    Scene scene(128, 128);
    render_test::MakeSphere(scene.mesh, 24, 32);
    LightDepthImages images;
    // Along the view axis (where a light image built from the far side hid everything),
    // and from the side.
    for (const Vec3 t : {Vec3{0, 0, -1}, Vec3{0.3f, -0.4f, -0.8f}, Vec3{-0.9f, 0.1f, -0.3f}}) {
        SCOPED_TRACE(testing::Message() << t.x << " " << t.y << " " << t.z);
        Vec3 u = t;
        Normalize3(u);
        size_t lit = 0, dark = 0;
        ForEachCoveredPixel(scene, images, t, [&](float x, float y, float z, bool inShadow) {
            Vec3 n{x, y, z};
            Normalize3(n);
            const float facing = Dot3(n, u);
            // Near the outline the view's own depths are too coarse to judge (a pixel's
            // depth changes by several units there).
            if (n.z > -0.35f)
                return;
            if (facing > 0.25f) {
                EXPECT_FALSE(inShadow) << x << " " << y;
                ++lit;
            } else if (facing < -0.3f) {
                // The far side of the sphere from the light is behind its lit side.
                EXPECT_TRUE(inShadow) << x << " " << y;
                ++dark;
            }
        });
        EXPECT_GT(lit, 1000u);
        if (t.x < -0.5f) {  // the far side shows only with the light from the side
            EXPECT_GT(dark, 100u);
        }
    }
}

TEST(ShadowSettings, RandomizeShadowKeepsAUnitPlaneAndMovesTheLightInRange)
{
    Random random;
    ShadowPlane plane = kDefaultShadowPlane;
    float spot[4] = {1, 2, 3, 0};
    for (int i = 0; i < 50; ++i) {
        RandomizeShadowLight(plane, spot, random);
        EXPECT_NEAR(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c, 1.0f, 1e-5f);
        EXPECT_GE(plane.a, 0.0f);
        EXPECT_GT(plane.c, 0.0f);
        EXPECT_GE(spot[0], -1000.0f);
        EXPECT_LT(spot[0], 1000.0f);
        EXPECT_EQ(spot[0], std::floor(spot[0]));
        EXPECT_EQ(spot[2], 3.0f);
    }
    // A plane without a direction cannot be normalised: the start-up plane instead.
    const ShadowPlane flat = NormalizeShadowPlane({0, 0, 0, 5});
    EXPECT_EQ(flat.c, kDefaultShadowPlane.c);
}

}  // namespace
