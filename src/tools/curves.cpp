/*
 * Turns control points into sampled curves, and a path of points into a triangle mesh. SampleCurve
 * walks the segments, hands four parameter values at a time to EvaluateSegment and packs the
 * points it keeps into the caller's buffer. SweepSpline sets a ring of vertices at each path
 * point, turned by AxisAngleMatrix, then joins neighbouring rings with triangles. Nothing is kept
 * between calls: the caller owns the arrays and sizes them beforehand.
 */
#include "tools/curves.h"

#include <cmath>

namespace {

Vec3 Unit(Vec3 v)
{
    Normalize3(v);
    return v;
}

}  // namespace

void EvaluateSegment(Vec3 out[4], CurveType type, const Vec3 control[4], const float t[4],
                     HermiteShape hermite)
{
    const Vec3 p0 = control[0], p1 = control[1], p2 = control[2], p3 = control[3];
    for (int i = 0; i < 4; ++i) {
        const float u = t[i], u2 = u * u, u3 = u2 * u;
        float w0, w1, w2, w3;
        switch (type) {
        case CurveType::kBezier: {
            const float s = 1.0f - u;
            w0 = s * s * s;
            w1 = 3.0f * s * s * u;
            w2 = 3.0f * s * u2;
            w3 = u3;
            break;
        }
        // At u = 0 the weights are 1/6, 4/6, 1/6 and 0, so the curve in general passes near its
        // control points, not through them.
        case CurveType::kBspline:
            w0 = (1.0f - 3.0f * u + 3.0f * u2 - u3) / 6.0f;
            w1 = (4.0f - 6.0f * u2 + 3.0f * u3) / 6.0f;
            w2 = (1.0f + 3.0f * u + 3.0f * u2 - 3.0f * u3) / 6.0f;
            w3 = u3 / 6.0f;
            break;
        // Runs from p1 at u = 0 to p2 at u = 1; p0 and p3 only shape the curve between them.
        case CurveType::kCatmullRom:
            w0 = (-u + 2.0f * u2 - u3) * 0.5f;
            w1 = (2.0f - 5.0f * u2 + 3.0f * u3) * 0.5f;
            w2 = (u + 4.0f * u2 - 3.0f * u3) * 0.5f;
            w3 = (u3 - u2) * 0.5f;
            break;
        case CurveType::kHermite:
        default: {
            const float k = (1.0f - hermite.tension) * 0.5f;
            const Vec3 m0 =
                ((p1 - p0) * (1.0f + hermite.bias) + (p2 - p1) * (1.0f - hermite.bias)) * k;
            const Vec3 m1 =
                ((p2 - p1) * (1.0f + hermite.bias) + (p3 - p2) * (1.0f - hermite.bias)) * k;
            out[i] = p1 * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) +
                     m1 * (u3 - u2) + p2 * (3.0f * u2 - 2.0f * u3);
            // The point is complete and w0 to w3 were not set on this path, so the weighted sum
            // below must be skipped.
            continue;
        }
        }
        out[i] = p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
    }
}

size_t SampleCurve(Vec3* out, size_t capacity, CurveType type, const Vec3* control,
                   size_t controlCount, uint32_t segmentCount, uint32_t samplesPerSegment,
                   HermiteShape hermite)
{
    const size_t stride = type == CurveType::kBezier ? 3 : 1;
    size_t written = 0;
    const float n = float(samplesPerSegment);
    for (uint32_t s = 0; s < segmentCount; ++s) {
        const size_t first = stride * s;
        // A segment needs four points: 7 Bezier points give segments starting at 0 and 3, while
        // the next would need 6 + 4 = 10.
        if (first + 4 > controlCount)
            break;
        // When the count is not a multiple of four, the last group runs past t = 1 and the inner
        // loop drops the surplus: for 6 samples the second group computes 5/6, 1, 7/6 and 8/6 and
        // keeps two.
        for (uint32_t k = 1; k <= samplesPerSegment; k += 4) {
            const float t[4] = {float(k) / n, float(k + 1) / n, float(k + 2) / n, float(k + 3) / n};
            Vec3 points[4];
            EvaluateSegment(points, type, control + first, t, hermite);
            for (uint32_t i = 0; i < 4 && k + i <= samplesPerSegment; ++i) {
                if (written == capacity)
                    return written;
                out[written++] = points[i];
            }
        }
    }
    return written;
}

void ResetControlPoints(Vec3* control, uint32_t segmentCount)
{
    const uint32_t count = 3 * segmentCount + 4;
    const float step = 2.0f * 3.1415927f / float(count);
    for (uint32_t k = 0; k < count; ++k) {
        const float angle = float(k) * step;
        control[k + 1] = {std::cos(angle), std::sin(angle), 0.0f};
    }
}

Mat3 AxisAngleMatrix(Vec3 a, float s, float c)
{
    // Row-vector convention: row k holds what component k of v contributes to each output.
    const float t = 1.0f - c;
    Mat3 m;
    m(0, 0) = c + t * a.x * a.x;
    m(0, 1) = t * a.x * a.y + s * a.z;
    m(0, 2) = t * a.x * a.z - s * a.y;
    m(1, 0) = t * a.y * a.x - s * a.z;
    m(1, 1) = c + t * a.y * a.y;
    m(1, 2) = t * a.y * a.z + s * a.x;
    m(2, 0) = t * a.z * a.x + s * a.y;
    m(2, 1) = t * a.z * a.y - s * a.x;
    m(2, 2) = c + t * a.z * a.z;
    return m;
}

SweepCounts SweepSpline(Vertex* vertices, Face* faces, SweepShape shape, Vec3 wallAxis,
                        uint32_t ringCount, const Vec3* path, uint32_t pathCount, float radius)
{
    if (pathCount < 3 || ringCount < 2)
        return {};
    const uint32_t r = ringCount;
    // The ring's angles are the same for every path point: take them once.
    constexpr float kTwoPi = 2.0f * 3.1415927f;
    // Larger rings are allowed: angles from index 256 on are computed at each use.
    SinCosPair angles[256];
    const uint32_t angleCount = r < 256 ? r : 256;
    for (uint32_t k = 0; k < angleCount; ++k)
        angles[k] = SinCos(float(k) * kTwoPi / float(r));
    auto angle = [&](uint32_t k) {
        return k < angleCount ? angles[k] : SinCos(float(k) * kTwoPi / float(r));
    };

    for (uint32_t j = 0; j < pathCount; ++j) {
        Vertex* ring = vertices + size_t(j) * r;
        if (shape == SweepShape::kPipe) {
            // The ring lies across the path about the axis A (pointing back along it). Its
            // start vector comes from the fixed vertical, so every ring starts on the same
            // side and the tube does not twist between neighbouring rings.
            const Vec3 t1 = Unit(path[j + 1] - path[j]);
            const Vec3 a = Unit(path[j + 1] - path[j + 2]);
            const Vec3 b1 = Unit(Cross3(Vec3{0.0f, 0.0f, -1.0f}, t1));
            // Perpendicular to a, so turning it about a keeps the ring flat. For a straight path
            // along +x, t1 is (1, 0, 0), a is (-1, 0, 0), b1 is (0, -1, 0) and start is (0, 0,
            // radius).
            const Vec3 start = Unit(Cross3(a, b1)) * radius;
            for (uint32_t k = 0; k < r; ++k) {
                const SinCosPair sc = angle(k);
                ring[k] = TransformVector(AxisAngleMatrix(a, sc.sin, sc.cos), start) + path[j];
            }
        } else {
            // Vertex 0 is twice the path point. The ring's radius is the point's distance from the
            // axis through the origin; the radius argument plays no part here.
            for (uint32_t k = 0; k < r; ++k) {
                const SinCosPair sc = angle(k);
                ring[k] =
                    TransformVector(AxisAngleMatrix(wallAxis, sc.sin, sc.cos), path[j]) + path[j];
            }
        }
    }
    Face* f = faces;
    for (uint32_t j = 0; j + 2 < pathCount; ++j) {
        const uint32_t s = j * r;
        // Stops one short because a + 1 for the last vertex would already lie in the next ring.
        // With r = 8 and s = 0, the closing pair is {7, 8, 15} and {0, 8, 7}, wound the same way
        // as the others.
        for (uint32_t k = 0; k + 1 < r; ++k) {
            const uint32_t a = s + k;
            *f++ = {a, a + 1, a + r};
            *f++ = {a + r + 1, a + r, a + 1};
        }
        // The quad that closes the ring, between its last and first vertices.
        *f++ = {s + r - 1, s + r, s + 2 * r - 1};
        *f++ = {s, s + r, s + r - 1};
    }
    return {uint32_t(f - faces), pathCount * r};
}
