#include "base/vecmath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "base/tag_code.h"
#include "base/unit_box.h"

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(VectorMath, SeriesMatchesTheLibrary)
{
    for (float x = 0.0f; x <= 6.3f; x += 0.05f) {
        const SinCosPair sc = SinCos(x);
        EXPECT_NEAR(sc.sin, std::sin(x), 2e-5f)
            << x;  // float series: ~12 bits are promised, far more held
        EXPECT_NEAR(sc.cos, std::cos(x), 2e-5f)
            << x;  // float series: ~12 bits are promised, far more held
    }
}

TEST(VectorMath, RotationTurnsAboutXThenYThenZ)
{
    // A quarter turn is 63.5 units; use 127 (half a turn) and 254 (a full turn) exactly.
    ExpectNear(TransformVector(RotationMatrix(0, 0, 127), {0, 1, 0}), {0, -1, 0}, 1e-5f);
    ExpectNear(TransformVector(RotationMatrix(127, 0, 0), {1, 0, 0}), {-1, 0, 0}, 1e-5f);
    ExpectNear(TransformVector(RotationMatrix(254, 254, 254), {1, 2, 3}), {1, 2, 3}, 1e-4f);
    // The order: about x first, then about z. Rotating y = (0,1,0) about x by a small angle
    // gives a z component; rotating about z afterwards must keep that z.
    const Vec3 xOnly = TransformVector(RotationMatrix(0, 0, 30), {0, 1, 0});
    const Vec3 xThenZ = TransformVector(RotationMatrix(40, 0, 30), {0, 1, 0});
    EXPECT_NEAR(xOnly.z, xThenZ.z, 1e-6f);
    EXPECT_GT(std::fabs(xOnly.z), 0.1f);
}

TEST(VectorMath, InverseAndFrameTransform)
{
    Mat3 m = RotationMatrix(10, 20, 30);
    ScaleMatrix3(m, 3.0f);
    const Mat3 product = MultiplyMatrix3(m, InvertMatrix3(m));
    const Mat3 identity = IdentityMatrix3();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f);

    const Vec3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vec3 b[3];
    const Mat3 r = RotationMatrix(33, 66, 99);
    for (int i = 0; i < 3; ++i)
        b[i] = TransformVector(r, a[i]) + Vec3{5, -2, 1};
    const RigidMotion motion = TriangleFrameTransform(a, b);
    const Vec3 p{0.3f, 0.7f, -0.4f};
    ExpectNear(TransformVector(motion.rotation, p) + motion.translation,
               TransformVector(r, p) + Vec3{5, -2, 1}, 1e-5f);
}

TEST(SharedHelpers, TagsRandomAndUnitBox)
{
    EXPECT_EQ(MakeTag("max"), 0x0078616Du);  // the bytes m, a, x, 0 read little-endian

    // The generator's first values from its initial state, worked by hand:
    // 4750 * 10001 = 47504750 = 0x02D4DD6E, rotated right by 16 = 0xDD6E02D4.
    Random random;
    EXPECT_EQ(RandomRange(random, 0, 256), int32_t((256ull * 0xDD6E02D4u) >> 32));
    EXPECT_EQ(random.state, 0xDD6E02D4u);

    Vec3 box[2] = {{1, 2, 3}, {3, 6, 4}};
    const UnitBoxFit fit = FitToUnitBox(box);
    ExpectNear(fit.centre, {2, 4, 3.5f}, 0);
    EXPECT_FLOAT_EQ(fit.factor, 0.5f);
    ExpectNear(box[0], {-0.5f, -1, -0.25f}, 1e-6f);
    ExpectNear(box[1], {0.5f, 1, 0.25f}, 1e-6f);

    Vec3 flat[2] = {{2, 2, 2}, {2, 2, 2}};  // zero extent: moved, not blown up
    EXPECT_FLOAT_EQ(FitToUnitBox(flat).factor, 1.0f);
    ExpectNear(flat[0], {0, 0, 0}, 0);

    // Coordinates whose sum and extent pass the float limit still fit, with no infinity.
    const struct {
        const char* name;
        Vec3 a, b;
    } wide[] = {
        {"both near the limit", {2e38f, 0, 0}, {3e38f, 0, 0}},
        {"the whole float range", {-3.4e38f, -1, 0}, {3.4e38f, 1, 0}},
    };
    for (const auto& c : wide) {
        SCOPED_TRACE(c.name);
        Vec3 points[2] = {c.a, c.b};
        FitToUnitBox(points);
        ExpectNear(points[0], {-1, 0, 0}, 1e-6f);
        ExpectNear(points[1], {1, 0, 0}, 1e-6f);
    }
}
