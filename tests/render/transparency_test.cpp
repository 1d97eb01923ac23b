#include "render/transparency.h"

#include <gtest/gtest.h>

#include <vector>

#include "lit_fixture.h"
#include "render_fixture.h"

using lit_test::Grey;
using lit_test::LitView;
using lit_test::Quad;

namespace {

// Stacks of quads over the whole tiny view, drawn as a frame of either mode draws them:
// the depth-only layer passes first, then every quad with its span.
struct Stack {
    LitView view;
    ViewBuffers layers;  // the peeling's counts, starts and pool
    std::vector<float> depths;

    explicit Stack(std::vector<float> d) : depths(std::move(d))
    {
        // Ambient light only, the texture white: a fragment adds 100 * 255 * weight.
        view.SetLights(0, 100, 0);
        layers.width = LitView::kWidth;
        layers.height = LitView::kHeight;
        layers.layerCount.Reset(LitView::kWidth * LitView::kHeight);
        layers.layerStart.Reset(LitView::kWidth * LitView::kHeight);
    }
    template <class Span>
    void DepthPass(DepthSpanRoutine span, const Span& data)
    {
        for (float z : depths)
            for (const TriangleInput& tri : Quad(z, Float4{0, 0, -1, 0}))
                RasterizeDepthTriangle(tri.p, std::vector<float>{z, z, z}.data(), span, 0, &data);
    }
    void Draw(LitRasterizer rasterize, const LitTargets& t)
    {
        for (float z : depths)
            for (const TriangleInput& tri : Quad(z, Float4{0, 0, -1, 0}))
                rasterize(tri, t, 0xFFFFFFFFu, 0);
    }
    uint32_t Weighted()
    {
        DepthPass(LayerSortSpan,
                  LayerSortData{view.depth.data(), LitView::kWidth, LitView::kHeight});
        Draw(WeightedTriangle, view.Targets());
        return view.color[3];
    }
    uint32_t Peeled()
    {
        DepthPass(LayerCountSpan,
                  LayerCountData{layers.layerCount.data(), LitView::kWidth, LitView::kHeight});
        EXPECT_TRUE(BuildLayerPool(layers));
        DepthPass(LayerInsertSpan, LayerInsertData{layers.layerCount.data(),
                                                   layers.layerStart.data(),
                                                   layers.layerPool.data(),
                                                   LitView::kWidth,
                                                   {0, LitView::kHeight, 0, LitView::kWidth}});
        LitTargets t = view.Targets();
        t.layerCount = layers.layerCount.data();
        t.layerStart = layers.layerStart.data();
        t.layerPool = layers.layerPool.data();
        Draw(PeelTriangle, t);
        return view.color[3];
    }
};

// What one fragment adds: 100 * 255 * weight, >> 7 (weighted) or * 127 >> 15 (peeled, with
// the tint byte 255 halved).
uint32_t WeightedAdds(float weight) { return uint32_t(std::lround(25500.0f * weight)) >> 7; }
uint32_t PeelAdds(float weight) { return uint32_t(std::lround(25500.0f * weight)) * 127 >> 15; }

}  // namespace

TEST(Transparency, EachFragmentIsWeightedByItsLayer)
{
    struct Case {
        const char* what;
        std::vector<float> depths;  // in drawing order
        std::vector<float> weightedWeights, peeledWeights;
    };
    const Case cases[] = {
        {"one surface: weight 1.1", {5}, {1.1f}, {1.1f}},
        {"two surfaces, drawn far first", {9, 5}, {0.65f, 1.1f}, {0.65f, 1.1f}},
        {"closer than the peeling's 1.1: both match the nearer layer",
         {5, 5.5f},
         {1.1f, 0.65f},
         {1.1f, 1.1f}},
        {"closer than 0.13: both the nearer in both modes", {5, 5.1f}, {1.1f, 1.1f}, {1.1f, 1.1f}},
        {"past the four kept layers weighted gives the last weight",
         {5, 10, 15, 20, 25},
         {1.1f, 0.65f, 0.45f, 0.30f, 0.10f},
         {1.1f, 0.65f, 0.45f, 0.30f, 0.23f}},
        {"peeling compares eight slots: slots 6 and 7 and beyond weigh 0.10",
         {5, 10, 15, 20, 25, 30, 35, 40, 45},
         {1.1f, 0.65f, 0.45f, 0.30f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f},
         {1.1f, 0.65f, 0.45f, 0.30f, 0.23f, 0.20f, 0.10f, 0.10f, 0.10f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t weighted = 0, peeled = 0;
        for (float w : c.weightedWeights)
            weighted = std::min(255u, weighted + WeightedAdds(w));
        for (float w : c.peeledWeights)
            peeled = std::min(255u, peeled + PeelAdds(w));
        EXPECT_EQ(Stack(c.depths).Weighted(), Grey(weighted));
        EXPECT_EQ(Stack(c.depths).Peeled(), Grey(peeled));
    }
}

TEST(Transparency, LayerPoolLayoutGrowthAndRefusal)
{
    ViewBuffers b;
    b.width = 8;
    b.height = 2;
    b.layerCount.Reset(16);
    b.layerStart.Reset(16);
    // An empty view: the 200 spare slots only.
    ASSERT_TRUE(BuildLayerPool(b));
    EXPECT_GE(b.layerPool.size(), 200u);
    EXPECT_EQ(b.layerPool[199], kFarDepth);

    const uint8_t counts[16] = {0, 3, 0, 255, 1};
    std::copy(counts, counts + 16, b.layerCount.begin());
    ASSERT_TRUE(BuildLayerPool(b));
    EXPECT_EQ(b.layerStart[1], 0u);
    EXPECT_EQ(b.layerStart[3], 3u);
    EXPECT_EQ(b.layerStart[4], 258u);
    ASSERT_GE(b.layerPool.size(), 259u + 200u);
    EXPECT_EQ(b.layerPool[258 + 199], kFarDepth);
    // The same or fewer layers the next frame: the pool is reused, not reallocated.
    const float* pool = b.layerPool.data();
    ASSERT_TRUE(BuildLayerPool(b));
    b.layerCount[3] = 200;
    ASSERT_TRUE(BuildLayerPool(b));
    EXPECT_EQ(b.layerPool.data(), pool);

    // 255 layers on 4096 x 4120 pixels is more slots than 32-bit positions reach: refused
    // rather than wrapped to a small pool.
    ViewBuffers huge;
    huge.width = 4096;
    huge.height = 4120;
    huge.layerCount.Reset(size_t(4096) * 4120, BlockFill::kOnes);
    EXPECT_FALSE(BuildLayerPool(huge));
    EXPECT_TRUE(huge.layerPool.empty());
}

TEST(Transparency, AfterwardsTheDepthBufferHoldsTheNearestLayer)
{
    // The overlays test depth after the faces: in both modes they must see the nearest
    // surface, as after a depth-tested mode. And a steady view keeps its layer pool.
    render_test::Scene scene(64, 48);
    render_test::MakeSphere(scene.mesh, 8, 10);
    scene.view.angleX = 30;
    scene.settings.shadingMode = ShadingMode::kPhong;
    scene.Render();
    const std::vector<float> nearest(scene.buffers.depth.begin(),
                                     scene.buffers.depth.begin() + 64 * 48);
    for (ShadingMode mode : {ShadingMode::kWeightedTransparency, ShadingMode::kDepthPeeling}) {
        SCOPED_TRACE(int(mode));
        scene.settings.shadingMode = mode;
        scene.Render();
        const float* pool = scene.buffers.layerPool.data();
        scene.Render();
        if (mode == ShadingMode::kDepthPeeling) {
            EXPECT_EQ(scene.buffers.layerPool.data(), pool);
        }
        int covered = 0;
        for (size_t i = 0; i < nearest.size(); ++i) {
            if (nearest[i] == kFarDepth) {
                EXPECT_EQ(scene.buffers.depth[i], kFarDepth) << i;
            } else {
                ++covered;
                EXPECT_NEAR(scene.buffers.depth[i], nearest[i], 0.01f) << i;
            }
        }
        EXPECT_GT(covered, 200);
    }
}

// The workers sort each region's four nearest depths themselves: the result must not depend
// on the order the faces come in, and nothing outside the region may be written.
TEST(Transparency, RegionSortKeepsTheFourNearestInAnyOrderOnlyInItsRegion)
{
    constexpr int32_t W = 8, H = 4;
    const ScreenRegion region{1, 3, 2, 6};
    const std::vector<float> zs{5.0f, 3.0f, 9.0f, 1.0f, 7.0f, 3.0f};
    auto sorted = [&](bool reversed) {
        std::vector<float> depth4(4 * W * H, kFarDepth);
        const LayerSortRegionData data{depth4.data(), W, region};
        for (size_t i = 0; i < zs.size(); ++i) {
            const float z = zs[reversed ? zs.size() - 1 - i : i];
            for (int32_t y = 0; y < H; ++y)
                LayerSortRegionSpan(W, 0, y, z, z, 0, &data);  // ends unordered on purpose
        }
        return depth4;
    };
    const std::vector<float> forward = sorted(false);
    EXPECT_EQ(forward, sorted(true));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const bool inside = y >= region.y0 && y < region.y1 && x >= region.x0 && x < region.x1;
            const float* s = forward.data() + 4 * (y * W + x);
            const std::vector<float> got(s, s + 4);
            const std::vector<float> nearest{1.0f, 3.0f, 3.0f, 5.0f};
            EXPECT_EQ(got, inside ? nearest : std::vector<float>(4, kFarDepth));
        }
}
