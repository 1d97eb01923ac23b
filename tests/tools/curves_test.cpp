#include "tools/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
float Length(Vec3 v) { return std::sqrt(Dot3(v, v)); }
}  // namespace

TEST(AxisAngleMatrix, TurnsRightHandedAboutTheAxis)
{
    const float s = std::sin(0.7f), c = std::cos(0.7f);
    Vec3 axis{1, 2, -2};
    Normalize3(axis);
    const Mat3 m = AxisAngleMatrix(axis, s, c);
    const Vec3 v{0.3f, -1.1f, 0.4f};
    // Rodrigues: c v + s (a x v) + (1 - c)(a . v) a.
    const Vec3 expected = v * c + Cross3(axis, v) * s + axis * ((1 - c) * Dot3(axis, v));
    ExpectNear(TransformVector(m, v), expected);
    ExpectNear(TransformVector(m, axis), axis);  // the axis stays put
    // A quarter turn about z carries x to y (right-handed).
    ExpectNear(TransformVector(AxisAngleMatrix({0, 0, 1}, 1, 0), {1, 0, 0}), {0, 1, 0});
}

TEST(EvaluateSegment, EachTypeMeetsItsDefiningPoints)
{
    const Vec3 p[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    const float t[4] = {0.0f, 0.5f, 1.0f, 0.25f};
    Vec3 out[4];
    EvaluateSegment(out, CurveType::kBezier, p, t);
    ExpectNear(out[0], p[0]);
    ExpectNear(out[2], p[3]);
    ExpectNear(out[1], (p[0] + p[1] * 3 + p[2] * 3 + p[3]) * 0.125f);
    EvaluateSegment(out, CurveType::kCatmullRom, p, t);
    ExpectNear(out[0], p[1]);
    ExpectNear(out[2], p[2]);
    EvaluateSegment(out, CurveType::kBspline, p, t);
    ExpectNear(out[0], (p[0] + p[1] * 4 + p[2]) * (1.0f / 6));
    ExpectNear(out[2], (p[1] + p[2] * 4 + p[3]) * (1.0f / 6));
    EvaluateSegment(out, CurveType::kHermite, p, t);
    ExpectNear(out[0], p[1]);
    ExpectNear(out[2], p[2]);
    // Tension 1 makes both tangents vanish: the midpoint is the plain average.
    EvaluateSegment(out, CurveType::kHermite, p, t, {0.3f, 1.0f});
    ExpectNear(out[1], (p[1] + p[2]) * 0.5f);
}

TEST(SampleCurve, EmitsNPointsPerSegmentStartingAfterTheSegmentStart)
{
    std::vector<Vec3> control(12);
    for (size_t i = 0; i < control.size(); ++i)
        control[i] = {float(i), float(i * i), 0};
    std::vector<Vec3> out(100);
    // Bezier, 2 segments of 8: points 0..6 are used, the last sample is control point 6.
    ASSERT_EQ(SampleCurve(out.data(), out.size(), CurveType::kBezier, control.data(), 7, 2, 8),
              16u);
    ExpectNear(out[15], control[6]);
    ExpectNear(out[7], control[3]);                // segments share their end points
    EXPECT_GT(Length(out[0] - control[0]), 0.1f);  // t = 0 of the first segment is no sample
    // Other types slide by one point per segment; they stop where the points run out.
    EXPECT_EQ(SampleCurve(out.data(), out.size(), CurveType::kBspline, control.data(), 7, 6, 8),
              32u);
    // The output capacity is never passed.
    EXPECT_EQ(SampleCurve(out.data(), 10, CurveType::kCatmullRom, control.data(), 12, 6, 12), 10u);
}

TEST(ResetControlPoints, RunsRoundTheUnitCircleFromXKeepingPointZero)
{
    std::vector<Vec3> control(3 * 8 + 5, Vec3{9, 9, 9});
    ResetControlPoints(control.data(), 8);
    ExpectNear(control[0], {9, 9, 9});
    ExpectNear(control[1], {1, 0, 0});
    ExpectNear(control[1 + 7], {0, 1, 0}, 1e-5f);  // 28 points: a quarter turn is 7 steps
    for (size_t k = 1; k < control.size(); ++k)
        EXPECT_NEAR(Length(control[k]), 1.0f, 1e-6f);
}

TEST(SweepSpline, PipeRingsCircleThePathAndFacesJoinNeighbouringRings)
{
    // A helix: every ring must lie at the radius from its path point, across the path.
    const uint32_t n = 40, r = 8;
    std::vector<Vec3> path;
    for (uint32_t j = 0; j < n + 2; ++j)
        path.push_back({std::cos(0.3f * j), std::sin(0.3f * j), 0.05f * j});
    std::vector<Vertex> vertices(n * r);
    std::vector<Face> faces(2 * r * n);
    const SweepCounts counts =
        SweepSpline(vertices.data(), faces.data(), SweepShape::kPipe, {}, r, path.data(), n, 0.1f);
    EXPECT_EQ(counts.vertexCount, n * r);
    EXPECT_EQ(counts.faceCount, 2 * r * (n - 2));
    for (uint32_t j = 0; j < n; ++j) {
        Vec3 axis = path[j + 1] - path[j + 2];
        Normalize3(axis);
        for (uint32_t k = 0; k < r; ++k) {
            const Vec3 offset = vertices[j * r + k] - path[j];
            EXPECT_NEAR(Length(offset), 0.1f, 1e-5f);
            EXPECT_NEAR(Dot3(offset, axis), 0.0f, 1e-5f);
        }
    }
    // Every face joins ring j to ring j + 1, and the last ring is used by none.
    for (uint32_t f = 0; f < counts.faceCount; ++f) {
        const Face face = faces[f];
        const uint32_t lo = std::min({face.a, face.b, face.c}) / r,
                       hi = std::max({face.a, face.b, face.c}) / r;
        EXPECT_EQ(hi, lo + 1) << f;
        EXPECT_LT(hi, n - 1);
    }
}

TEST(SweepSpline, WallRingsTurnEachPointAboutTheAxis)
{
    const Vec3 path[4] = {{1, 0, 0}, {0, 0, 2}, {0, 0, 0}, {0, 1, 1}};
    std::vector<Vertex> vertices(4 * 4);
    std::vector<Face> faces(16);
    SweepSpline(vertices.data(), faces.data(), SweepShape::kWall, {0, 0, 1}, 4, path, 4, 0.0f);
    ExpectNear(vertices[0], {2, 0, 0});      // angle 0: the point plus itself
    ExpectNear(vertices[1], {1, 1, 0});      // a quarter turn of (1, 0, 0), plus the point
    ExpectNear(vertices[4 + 2], {0, 0, 4});  // a point on the axis does not move
    ExpectNear(vertices[8 + 3], {0, 0, 0});  // a point at the origin collapses there
}
