// Whole frames compared with stored pictures: a cube (and the built-in heart) in every
// shading mode at 256 x 192 (the second "Flat Shading" is compared with the first in the
// frame renderer's tests). The pictures were looked at by eye once before they were stored;
// any later change of a pixel beyond a rounding step shows up here. The flat mode's covered
// pixels and depths are also checked against a plain reference rasterizer
// (reference_raster.h), which no stored picture can do.
//
// To make new pictures after an intended change: VESKARO_UPDATE_GOLDEN=1 veskaro_tests
// --gtest_filter='GoldenFrames.*' writes every frame into golden_new/ beside the test program
// and still compares with the stored ones, so the run passes or fails exactly as it would
// without the variable; look at the new files, then copy them into tests/golden by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "mesh/rebuild.h"
#include "reference_raster.h"
#include "render/png_image.h"
#include "render_fixture.h"

#include "tools/heart.h"

namespace {

constexpr int32_t kWidth = 256, kHeight = 192;

std::string GoldenName(const std::string& object, int32_t mode)
{
    return object + "_mode" + std::to_string(mode) + ".png";
}

// Where an update run writes its pictures: never the stored ones, so that no run can make
// its own comparison pass.
std::filesystem::path UpdateFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : program.parent_path()) / "golden_new";
}

// A channel may differ by 2 (float rounding across compilers), and at most 1 pixel in 500
// by more (an edge pixel decided the other way).
void CompareWithGolden(const render_test::Scene& scene, const std::string& object, int32_t mode)
{
    const std::string name = GoldenName(object, mode);
    std::string error;
    if (std::getenv("VESKARO_UPDATE_GOLDEN")) {
        const std::filesystem::path folder = UpdateFolder();
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(WritePngFile(path, scene.buffers.color.data(), kWidth, kHeight, error))
            << error;
        std::printf("golden: wrote %s\n", path.c_str());
    }
    const std::string path = std::string(VESKARO_TEST_DIR) + "/golden/" + name;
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
        if (ShadingMode(mode) == ShadingMode::kFlatSecond)
            continue;
        SCOPED_TRACE(testing::Message() << object << " mode " << mode);
        scene.settings.shadingMode = ShadingMode(mode);
        scene.Render();
        CompareWithGolden(scene, object, mode);
    }
}

// The two objects in their views.
void MakeCubeScene(render_test::Scene& scene)
{
    render_test::MakeCube(scene.mesh);
    scene.view.zoom = 52.0f;
    scene.view.angleX = 20;
    scene.view.angleY = 30;
    scene.view.angleZ = 6;
}

void MakeHeartScene(render_test::Scene& scene)
{
    SplineCurve curve;
    NullProgress progress;
    MakeHeartObject(scene.mesh, curve, scene.random, progress);
    RebuildMeshData(scene.mesh, DerivedArrays::kFresh, progress);
    scene.view.angleX = 10;
}

// The flat frame's depth buffer against the reference drawn from the same screen positions.
// Coverage must agree at every pixel. Depth: the renderer steps z in floats, once per row
// along the edges and four pixels at a time along a row, from values of at most zMax; each
// of those at most height + width + 8 roundings is off by at most half an ulp of zMax.
void CompareFlatWithReference(render_test::Scene& scene)
{
    scene.settings.shadingMode = ShadingMode::kFlat;
    scene.Render();
    const Mesh& mesh = scene.mesh;
    render_test::ReferenceImage reference(kWidth, kHeight);
    double zMax = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        render_test::ReferenceCorner c[3];
        int k = 0;
        for (const uint32_t v : {face.a, face.b, face.c}) {
            const Vec3 s = mesh.screenVertices[v];
            c[k++] = render_test::ReferenceCornerAt(s.x, s.y, s.z);
            zMax = std::max(zMax, std::fabs(double(s.z)));
        }
        render_test::ReferenceDrawTriangle(reference, c[0], c[1], c[2]);
    }
    const double tolerance =
        double(kHeight + kWidth + 8) * 0.5 * (double(std::nextafter(float(zMax), INFINITY)) - zMax);
    size_t coverageFaults = 0, depthFaults = 0, covered = 0;
    double largestDifference = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const float drawn = scene.buffers.depth[i];
            const double expected = reference.depth[i];
            const bool drawnCovered = drawn != kFarDepth;
            if (drawnCovered != std::isfinite(expected)) {
                if (++coverageFaults <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                                  << (drawnCovered ? "drawn" : "not drawn")
                                  << ", the reference says otherwise";
                continue;
            }
            if (!drawnCovered)
                continue;
            ++covered;
            const double difference = std::fabs(double(drawn) - expected);
            largestDifference = std::max(largestDifference, difference);
            if (difference > tolerance && ++depthFaults <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): depth " << drawn
                              << ", the reference " << expected;
        }
    }
    EXPECT_EQ(coverageFaults, 0u);
    EXPECT_EQ(depthFaults, 0u) << "tolerance " << tolerance;
    EXPECT_GT(covered, size_t(kWidth * kHeight / 20)) << "the object is in the view";
    std::printf("reference: %zu pixels covered, depth within %g (tolerance %g)\n", covered,
                largestDifference, tolerance);
}

}  // namespace

TEST(GoldenFrames, Cube)
{
    render_test::Scene scene(kWidth, kHeight);
    MakeCubeScene(scene);
    CheckModes(scene, "cube");
}

TEST(GoldenFrames, Heart)
{
    render_test::Scene scene(kWidth, kHeight);
    MakeHeartScene(scene);
    CheckModes(scene, "heart");
}

TEST(GoldenFrames, FlatCoverageAndDepthMatchAReferenceRasterizer)
{
    for (const bool heart : {false, true}) {
        SCOPED_TRACE(heart ? "heart" : "cube");
        render_test::Scene scene(kWidth, kHeight);
        heart ? MakeHeartScene(scene) : MakeCubeScene(scene);
        CompareFlatWithReference(scene);
    }
}
