#include "render/frame_renderer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/bits.h"
#include "render/spans.h"
#include "render_fixture.h"

using render_test::Scene;

TEST(FrameRenderer, OneRegionOrTheThreadSplitGiveIdenticalPixels)
{
    // A sphere whose silhouette crosses the band border: every mode drawn on one region on
    // this thread and split over its worker threads must agree to the byte, also with the
    // planar shadow (thrown across the region borders, partly beside the sphere).
    Scene scene(96, 64);
    render_test::MakeSphere(scene.mesh, 12, 16);
    scene.view.angleY = 17;
    scene.view.angleX = 40;
    // Off the view's centre, so the sloped sides of the sphere (where fur strands lean
    // sideways) lie across the borders of the quadrants.
    scene.view.centreX = 40;
    scene.view.centreY = 27;
    scene.settings.shadowPlane = ShadowPlane{0.0f, 0.0f, 1.0f, 0.0f};
    const float light[4] = {-200.0f, -100.0f, -400.0f, 0.0f};
    std::copy(light, light + 4, scene.lights.spotPositions[0]);
    // Bumps change the per-pixel lighting modes' normals; fur strands cross the borders of
    // the quadrants.
    struct Case {
        bool culling;
        int32_t bumps;
        bool shadow;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 0, false}, Case{false, 3, false},
                         Case{false, 0, true}}) {
        for (int32_t mode = 0; mode < kShadingModeCount; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " culling " << c.culling
                                            << " bumps " << c.bumps << " shadow " << c.shadow);
            scene.settings.shadingMode = ShadingMode(mode);
            scene.settings.backfaceCulling = c.culling;
            scene.settings.rpBumps = c.bumps;
            scene.settings.displayShadow = c.shadow;
            scene.settings.workerCount = 1;
            scene.Render();
            const std::vector<uint32_t> single = scene.Pixels();
            const std::vector<float> depth(scene.buffers.depth.begin(),
                                           scene.buffers.depth.begin() + single.size());
            // The machine's own split, two bands and four quadrants.
            for (int32_t split : {0, 2, 4}) {
                scene.settings.workerCount = split;
                scene.Render();
                ASSERT_EQ(scene.Pixels(), single) << "split " << split;
                ASSERT_TRUE(std::equal(depth.begin(), depth.end(), scene.buffers.depth.begin()))
                    << "split " << split;
            }
            if (c.shadow) {
                const size_t darkened =
                    CountSetBits(reinterpret_cast<const uint8_t*>(scene.buffers.shadowMask.data()),
                                 single.size());
                EXPECT_GT(darkened, single.size() / 8);
                EXPECT_LT(darkened, single.size() / 2);
                continue;
            }
            // Something was drawn, and not everywhere (lines and nodes cover less).
            const size_t background = size_t(std::count(single.begin(), single.end(), single[0]));
            const bool thin = ModeInfo(ShadingMode(mode)).path == ModePath::kDirect;
            EXPECT_GT(background, single.size() / 4);
            EXPECT_LT(background, thin ? single.size() - 50 : single.size() * 9 / 10);
        }
    }
    // The second "Flat Shading" draws as the first.
    scene.settings.shadingMode = ShadingMode::kFlat;
    scene.Render();
    const std::vector<uint32_t> flat = scene.Pixels();
    scene.settings.shadingMode = ShadingMode::kFlatSecond;
    scene.Render();
    EXPECT_EQ(scene.Pixels(), flat);
}

TEST(FrameRenderer, ResizedViewDrawsAsAFreshOne)
{
    // The vertex pass keeps its per-vertex blocks when the view is resized: every band mode
    // drawn after a resize must equal the same frame drawn by buffers made at that size.
    Scene resized(96, 64), fresh(64, 48);
    for (Scene* scene : {&resized, &fresh}) {
        render_test::MakeSphere(scene->mesh, 12, 16);
        scene->view.angleX = 40;
    }
    resized.settings.shadingMode = ShadingMode::kTexture;
    resized.Render();
    ResizeViewBuffers(resized.buffers, 64, 48);
    InitViewState(resized.view, 64, 48);
    resized.view.angleX = 40;
    for (int32_t mode = 0; mode <= int32_t(ShadingMode::kFlatSecond); ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        resized.settings.shadingMode = fresh.settings.shadingMode = ShadingMode(mode);
        resized.Render();
        fresh.Render();
        ASSERT_EQ(resized.Pixels(), fresh.Pixels());
    }
}

TEST(FrameRenderer, LineModesDrawEveryUniqueEdge)
{
    // A cube seen at an angle: the simple line mode draws every edge in green over
    // everything; the other line modes draw the same edges with depth, so with culling off
    // they cover no pixel the simple lines do not; culling by vertex a's view normal drops
    // some edges.
    Scene scene(96, 64);
    render_test::MakeCube(scene.mesh);
    scene.view.angleY = 17;
    scene.view.angleX = 40;
    scene.settings.shadingMode = ShadingMode::kSimpleLine;
    scene.Render();
    const std::vector<uint32_t> simple = scene.Pixels();
    const auto drawn = [](const std::vector<uint32_t>& p) {
        return std::count_if(p.begin(), p.end(), [](uint32_t c) { return c != 0; });
    };
    EXPECT_GT(drawn(simple), 150);
    EXPECT_EQ(std::count(simple.begin(), simple.end(), 0x0000FF00u), drawn(simple)) << "only green";
    for (ShadingMode mode : {ShadingMode::kGouraudLine, ShadingMode::kTexturedLineEnvironment,
                             ShadingMode::kTexturedLine}) {
        SCOPED_TRACE(ModeInfo(mode).name);
        scene.settings.shadingMode = mode;
        scene.Render();
        const std::vector<uint32_t> lines = scene.Pixels();
        EXPECT_GT(drawn(lines), drawn(simple) / 2);
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_TRUE(lines[i] == 0 || simple[i] != 0) << "pixel " << i << " off the edges";
    }
    scene.settings.shadingMode = ShadingMode::kSimpleLine;
    scene.settings.backfaceCulling = true;
    scene.Render();
    const std::vector<uint32_t> culled = scene.Pixels();
    EXPECT_GT(drawn(culled), 20);
    EXPECT_LT(drawn(culled), drawn(simple));
}

TEST(FrameRenderer, CullingDropsFacesLookingAway)
{
    // One triangle wound away from the viewer: drawn with culling off, gone with it on.
    Scene scene(32, 32);
    const Vertex v[3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};  // normal towards +z: away
    const Face f[1] = {{0, 2, 1}};
    NullProgress progress;
    ReplaceMesh(scene.mesh, v, f, progress);
    scene.settings.shadingMode = ShadingMode::kGouraud;
    scene.Render();
    const std::vector<uint32_t> shown = scene.Pixels();
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](uint32_t p) { return p != 0; }), 100);
    scene.settings.backfaceCulling = true;
    scene.Render();
    const std::vector<uint32_t> culled = scene.Pixels();
    EXPECT_EQ(std::count(culled.begin(), culled.end(), 0u), 32 * 32);
}

TEST(FrameRenderer, BackgroundsAndTheEmptyObject)
{
    struct Hooks final : FrameHooks {
        int late = 0, other = 0;
        void Animate(FrameContext&) override { ++other; }
        void DrawNormals(FrameContext&) override { ++other; }
        void DrawEditOverlays(FrameContext&) override { ++other; }
        void DrawLateOverlays(FrameContext&) override { ++late; }
    } hooks;
    Scene scene(24, 16);
    scene.settings.hooks = &hooks;

    // No object: the colour buffer is still cleared and the late overlays still run.
    std::fill(scene.buffers.color.begin(), scene.buffers.color.end(), 0x123456u);
    scene.Render();
    EXPECT_EQ(hooks.late, 1);
    EXPECT_EQ(hooks.other, 0);
    EXPECT_EQ(scene.buffers.color[100], 0u);

    // Fur rendering clears to white; "display shadow" lays the tiled texture over the
    // background in every mode.
    render_test::MakeCube(scene.mesh);
    scene.view.zoom = 2.0f;
    scene.settings.shadingMode = ShadingMode::kFur;
    scene.Render();
    EXPECT_EQ(scene.buffers.color[0], 0xFFFFFFFFu);
    scene.settings.shadingMode = ShadingMode::kEnvironment;
    scene.settings.displayShadow = true;
    scene.Render();
    EXPECT_EQ(scene.buffers.color[16], scene.maps.texture[16]);  // a red stripe
    EXPECT_EQ(scene.buffers.color[16], 0x00FF140Au);

    // With a Bezier object selected the view is cleared after the ground, before the
    // object is drawn, also when no patch tool builds the object.
    scene.settings.displayShadow = false;
    scene.settings.tools.bezierSelected = true;
    std::fill(scene.buffers.color.begin(), scene.buffers.color.end(), 0x123456u);
    scene.Render();
    EXPECT_EQ(scene.buffers.color[0], 0u);
    EXPECT_NE(scene.buffers.color[8 * 24 + 12], 0u) << "the cube is still drawn";
}

TEST(FrameRenderer, MotionBlurFade)
{
    // 8 x 6 pixels of 100 in every byte. Row 0 is cleared; the first group of row 1 sees
    // 0 above and 0 to its left (the end of the cleared row 0) and 100 below and right:
    // avg(avg(100, 0), avg(0, 100)) - 1 = 49. Rows 1 and 2 are faded, row 3 cleared, and
    // the last two rows keep their contents.
    std::vector<uint32_t> color(8 * 6, 0x64646464u);
    MotionBlurFade(color.data(), 8, 6);
    EXPECT_EQ(color[0], 0u);
    EXPECT_EQ(color[7], 0u);
    EXPECT_EQ(color[8], 0x31313131u);
    EXPECT_EQ(color[8 * 3], 0u);
    EXPECT_EQ(color[8 * 3 + 7], 0u);
    EXPECT_EQ(color[8 * 4], 0x64646464u);
    EXPECT_EQ(color[8 * 6 - 1], 0x64646464u);
    // A byte at 0 stays at 0 rather than wrapping.
    std::vector<uint32_t> dark(8 * 6, 0);
    MotionBlurFade(dark.data(), 8, 6);
    EXPECT_EQ(dark[12], 0u);
}

TEST(FrameRenderer, DepthPrepassWritesNearestFaceNumbers)
{
    // Two overlapping triangles in chunks 1 and 2: face 1 is nearer where they overlap.
    Mesh mesh;
    const Vertex v[6] = {{2, 2, 5}, {30, 2, 5}, {2, 30, 5}, {10, 10, 1}, {40, 10, 1}, {10, 40, 1}};
    NullProgress progress;
    const Face f[2] = {{0, 1, 2}, {3, 4, 5}};
    ReplaceMesh(mesh, v, f, progress);
    // The rebuild refits the object; take the positions as given.
    std::vector<Vec3> positions(v, v + 6);
    mesh.faces[0] = f[0];
    mesh.faces[1] = f[1];
    mesh.faceChunk[0] = 1;
    mesh.faceChunk[1] = 2;

    std::vector<uint32_t> values(64 * 64, 0xFFFFFFFFu);
    std::vector<float> depth(64 * 64, 1000.0f);
    const FlatSpanData data{values.data(), depth.data(), 64, 0, 64};
    DepthPrepass(mesh, DepthPrepassKind::kAllFaces, positions.data(), FlatSpan, &data);
    EXPECT_EQ(values[5 * 64 + 5], 0u);
    EXPECT_EQ(values[12 * 64 + 12], 1u);
    EXPECT_EQ(values[50 * 64 + 50], 0xFFFFFFFFu);

    // "ic" draws one chunk; "in" scales and moves the vertices first.
    std::fill(values.begin(), values.end(), 0xFFFFFFFFu);
    std::fill(depth.begin(), depth.end(), 1000.0f);
    DepthPrepassOptions options;
    options.chunk = 1;
    DepthPrepass(mesh, DepthPrepassKind::kOneChunk, positions.data(), FlatSpan, &data, options);
    EXPECT_EQ(values[12 * 64 + 12], 0u);
    std::fill(values.begin(), values.end(), 0xFFFFFFFFu);
    std::fill(depth.begin(), depth.end(), 1000.0f);
    options.scale = {0.5f, 0.5f, 1.0f};
    options.offset = {32, 0, 0};
    DepthPrepass(mesh, DepthPrepassKind::kScaled, positions.data(), FlatSpan, &data, options);
    EXPECT_EQ(values[2 * 64 + 34], 0u);
    EXPECT_EQ(values[5 * 64 + 5], 0xFFFFFFFFu);
}

TEST(FrameRenderer, ChunkTintsDependOnTheLow16Bits)
{
    EXPECT_NE(ChunkTint(1), ChunkTint(2));
    EXPECT_EQ(ChunkTint(5), ChunkTint(5 + 65536));
}

TEST(FrameRenderer, SmallTextureModeSamplesTheSmallTexture)
{
    // The texture is white but for its first two rows, so the small texture (its 32 x 32
    // corner) is white from row 2 on. The object's coordinates / 16 land in rows 8 to 24 of
    // the small texture: the picture must equal the one with the full texture. Reading the
    // full texture with the small texture's 1024-texel mask would show only the dark rows.
    Scene scene(64, 48);
    render_test::MakeCube(scene.mesh);
    scene.view.zoom = 12.0f;
    scene.view.angleX = 20;
    scene.view.angleY = 30;
    FillWhite(scene.maps);
    std::fill(scene.maps.texture.begin(), scene.maps.texture.begin() + 1024, 0x00202020u);
    RefreshSmallTexture(scene.maps);
    for (int32_t mode : {5, 6}) {
        SCOPED_TRACE(mode);
        scene.settings.shadingMode = ShadingMode(mode);
        scene.settings.smallTextureMode = false;
        scene.Render();
        const std::vector<uint32_t> full = scene.Pixels();
        scene.settings.smallTextureMode = true;
        scene.Render();
        const std::vector<uint32_t> small = scene.Pixels();
        int lit = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            lit += full[i] != 0;
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(int(small[i] >> (8 * k) & 0xFF), int(full[i] >> (8 * k) & 0xFF), 3)
                    << "pixel " << i;
        }
        EXPECT_GT(lit, 200);
    }
}

TEST(FrameRenderer, FurStrandsGrowAcrossTheQuadrantsAndOnlyFromTheFurMap)
{
    // A strand's colour is its height times 32: bytes blue and green only, low 5 bits clear.
    const auto strand = [](uint32_t c) { return c != 0 && (c & ~0x1FE0u) == 0; };
    Scene scene(96, 64);
    render_test::MakeSphere(scene.mesh, 12, 16);
    scene.view.angleX = 40;
    scene.settings.shadingMode = ShadingMode::kFur;
    scene.Render();
    const std::vector<uint32_t> furred = scene.Pixels();
    // Strands land within five pixels of the borders between the quadrants (row 32,
    // column 48) as anywhere else: the split does not show.
    int nearBorders = 0;
    for (int32_t y = 6; y < 60; ++y)
        for (int32_t x = 6; x < 92; ++x)
            if ((std::abs(x - 48) <= 5 || std::abs(y - 32) <= 5) &&
                strand(furred[size_t(y * 96 + x)]))
                ++nearBorders;
    EXPECT_GT(nearBorders, 20);

    // Without fur only the lit surface shows on white: the strands were all that reached
    // outside the silhouette.
    std::fill(scene.buffers.furMap.begin(), scene.buffers.furMap.end(), uint8_t(0));
    scene.Render();
    const std::vector<uint32_t> bare = scene.Pixels();
    EXPECT_EQ(std::count_if(bare.begin(), bare.end(), strand), 0);
    size_t grown = 0;
    for (size_t i = 0; i < bare.size(); ++i)
        grown += bare[i] == 0xFFFFFFFFu && furred[i] != 0xFFFFFFFFu;
    EXPECT_GT(grown, 50u);
}
