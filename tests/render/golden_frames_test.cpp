// Whole frames compared with stored pictures: a cube (and the built-in heart) in every
// filled shading mode (all but the line and node modes) at 256 x 192. The pictures were
// looked at by eye once before they were stored; any later change of a pixel beyond a
// rounding step shows up here.
//
// To store new pictures after an intended change: VESKARO_UPDATE_GOLDEN=1 veskaro_tests
// --gtest_filter='GoldenFrames.*', then look at every file in tests/golden before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mesh/rebuild.h"
#include "render/png_image.h"
#include "render_fixture.h"

#include "tools/heart.h"

namespace {

constexpr int32_t kWidth = 256, kHeight = 192;

std::string GoldenPath(const std::string& object, int32_t mode)
{
    return std::string(VESKARO_TEST_DIR) + "/golden/" + object + "_mode" + std::to_string(mode) +
           ".png";
}

// A channel may differ by 2 (float rounding across compilers), and at most 1 pixel in 500
// by more (an edge pixel decided the other way).
void CompareWithGolden(const render_test::Scene& scene, const std::string& object, int32_t mode)
{
    const std::string path = GoldenPath(object, mode);
    std::string error;
    if (std::getenv("VESKARO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePngFile(path, scene.buffers.color.data(), kWidth, kHeight, error))
            << error;
        return;
    }
    Block<uint32_t> golden;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadPngFile(path, golden, width, height, error)) << path << ": " << error;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int far = 0;
    for (size_t i = 0; i < size_t(kWidth * kHeight); ++i) {
        const uint32_t a = scene.buffers.color[i], b = golden[i];
        for (int k = 0; k < 3; ++k) {
            const int d = int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF);
            if (d > 2 || d < -2) {
                ++far;
                break;
            }
        }
    }
    EXPECT_LE(far, kWidth * kHeight / 500) << path;
}

void CheckModes(render_test::Scene& scene, const std::string& object)
{
    for (int32_t mode = 0; mode < kShadingModeCount; ++mode) {
        // Lines and nodes have their own tests; the second "Flat Shading" draws as the first.
        if (ModeInfo(ShadingMode(mode)).path == ModePath::kDirect ||
            ShadingMode(mode) == ShadingMode::kFlatSecond)
            continue;
        SCOPED_TRACE(testing::Message() << object << " mode " << mode);
        scene.settings.shadingMode = ShadingMode(mode);
        scene.Render();
        CompareWithGolden(scene, object, mode);
    }
}

}  // namespace

TEST(GoldenFrames, Cube)
{
    render_test::Scene scene(kWidth, kHeight);
    render_test::MakeCube(scene.mesh);
    scene.view.zoom = 52.0f;
    scene.view.angleX = 20;
    scene.view.angleY = 30;
    scene.view.angleZ = 6;
    CheckModes(scene, "cube");
}

TEST(GoldenFrames, Heart)
{
    render_test::Scene scene(kWidth, kHeight);
    SplineCurve curve;
    NullProgress progress;
    MakeHeartObject(scene.mesh, curve, scene.random, progress);
    RebuildMeshData(scene.mesh, DerivedArrays::kFresh, progress);
    scene.view.angleX = 10;
    CheckModes(scene, "heart");
}
