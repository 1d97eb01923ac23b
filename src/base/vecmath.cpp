/*
 * Computes rotations, inverses and rigid motions for row vectors, so in a matrix product the left
 * factor acts first. Byte angles pass through ByteAngleRadians and SinCos into RotationMatrix;
 * triangle corners pass through TriangleFrame into TriangleFrameTransform. Nothing here keeps
 * state between calls.
 */
#include "base/vecmath.h"

#include <bit>
#include <cmath>

SinCosPair SinCos(float x)
{
    // The series converges for the arguments used (0 .. 2 pi) long before the 99th power;
    // the later terms only add zeros, so results agree with the library to a few ulps.
    const float x2 = x * x;
    float sinTerm = x, cosTerm = 1.0f;
    float sinSum = x, cosSum = 1.0f;
    // One step advances both series: n = 3 turns x into -x^3/6 (divisor 2 * 3) and 1 into -x^2/2
    // (divisor 2 * 1).
    for (int n = 3; n <= 99; n += 2) {
        sinTerm *= -x2 / (float(n - 1) * float(n));
        cosTerm *= -x2 / (float(n - 1) * float(n - 2));
        sinSum += sinTerm;
        cosSum += cosTerm;
    }
    return {sinSum, cosSum};
}

float ByteAngleRadians(uint8_t angle)
{
    // One float step below the float nearest to pi; the bit pattern fixes it exactly.
    const float pi = std::bit_cast<float>(0x40490FDAu);
    return float(angle) * pi / 127.0f;
}

// Row k is the image of axis k: with aY and aX zero, the x axis goes to (cos, sin, 0) of aZ.
Mat3 RotationMatrix(uint8_t aZ, uint8_t aY, uint8_t aX)
{
    const SinCosPair a = SinCos(ByteAngleRadians(aZ));
    const SinCosPair b = SinCos(ByteAngleRadians(aY));
    const SinCosPair c = SinCos(ByteAngleRadians(aX));
    // clang-format off: one matrix row per line
    return {{
        a.cos * b.cos,
        a.sin * b.cos,
        -b.sin,
        a.cos * b.sin * c.sin - a.sin * c.cos,
        a.sin * b.sin * c.sin + a.cos * c.cos,
        b.cos * c.sin,
        a.cos * b.sin * c.cos + a.sin * c.sin,
        a.sin * b.sin * c.cos - a.cos * c.sin,
        b.cos * c.cos,
    }};
    // clang-format on
}

Mat3 IdentityMatrix3() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

Vec3 TransformVector(const Mat3& m, Vec3 v)
{
    return {v.x * m.m[0] + v.y * m.m[3] + v.z * m.m[6], v.x * m.m[1] + v.y * m.m[4] + v.z * m.m[7],
            v.x * m.m[2] + v.y * m.m[5] + v.z * m.m[8]};
}

void TransformArray(const Mat3& m, const Vec3* src, Vec3* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = TransformVector(m, src[i]);
}

void TransformArrayAffine(const Mat4x4& m4, const Vec3* src, Vec3* dst, size_t n)
{
    const float* m = m4.m;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 v = src[i];
        dst[i] = {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12],
                  v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    }
}

void ScaleMatrix3(Mat3& m, float s)
{
    for (float& e : m.m)
        e *= s;
}

Mat3 InvertMatrix3(const Mat3& a)
{
    const float* m = a.m;
    Mat3 r;
    // The cofactors are stored already transposed: r.m[1] is the cofactor of m[3], so no separate
    // transpose follows.
    r.m[0] = m[4] * m[8] - m[5] * m[7];
    r.m[1] = m[2] * m[7] - m[1] * m[8];
    r.m[2] = m[1] * m[5] - m[2] * m[4];
    r.m[3] = m[5] * m[6] - m[3] * m[8];
    r.m[4] = m[0] * m[8] - m[2] * m[6];
    r.m[5] = m[2] * m[3] - m[0] * m[5];
    r.m[6] = m[3] * m[7] - m[4] * m[6];
    r.m[7] = m[1] * m[6] - m[0] * m[7];
    r.m[8] = m[0] * m[4] - m[1] * m[3];
    const float det = m[0] * r.m[0] + m[1] * r.m[3] + m[2] * r.m[6];
    // A zero, infinite or NaN determinant selects factor 0, so its reciprocal is never taken.
    const float inv = det != 0.0f && std::isfinite(det) ? 1.0f / det : 0.0f;
    ScaleMatrix3(r, inv);
    return r;
}

Mat3 MultiplyMatrix3(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    return r;
}

Mat3 TransposeMatrix3(const Mat3& m)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m(j, i);
    return r;
}

void Normalize3(Vec3& v)
{
    const float lengthSquared = Dot3(v, v);
    // The test also fails for NaN and for vectors so short that the squared length underflows to
    // zero; these stay unchanged.
    if (lengthSquared > 0.0f)
        v = v * (1.0f / std::sqrt(lengthSquared));
}

namespace {
// The rows are the unit first edge, the unit part of the second edge perpendicular to it, and
// their cross product. The corners must not lie on one line, or e2 has no direction to normalize.
Mat3 TriangleFrame(const Vec3 p[3])
{
    Vec3 e1 = p[1] - p[0];
    Normalize3(e1);
    const Vec3 d = p[2] - p[0];
    Vec3 e2 = d - e1 * Dot3(d, e1);
    Normalize3(e2);
    const Vec3 e3 = Cross3(e1, e2);
    return {{e1.x, e1.y, e1.z, e2.x, e2.y, e2.z, e3.x, e3.y, e3.z}};
}
}  // namespace

RigidMotion TriangleFrameTransform(const Vec3 a[3], const Vec3 b[3])
{
    // v * F_a^T gives v's coordinates in a's frame; times F_b rebuilds them in b's frame.
    const Mat3 rotation = MultiplyMatrix3(TransposeMatrix3(TriangleFrame(a)), TriangleFrame(b));
    // The translation brings a[0] onto b[0]; the other corners meet theirs only when the triangles
    // are congruent, since nothing is scaled.
    return {rotation, b[0] - TransformVector(rotation, a[0])};
}
