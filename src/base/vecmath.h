#pragma once
// The small 3-vector and 3 x 3 matrix operations shared by the renderer, the mesh
// operations and the modelling tools. Matrices are row-major; a vector is transformed as a
// row vector: dst[j] = sum over k of src[k] * M[k][j]. Angles are bytes in units of pi/127
// radian (127 units are half a turn, 254 a full turn).
#include <cstddef>
#include <cstdint>

struct Vec3 {
    float x, y, z;
};
static_assert(sizeof(Vec3) == 12, "vectors are packed 3-float records");

struct Mat3 {
    float m[9];  // row-major: m[3 * row + column]
    float operator()(int row, int column) const { return m[3 * row + column]; }
    float& operator()(int row, int column) { return m[3 * row + column]; }
};

// Four rows of four floats: the first three rows hold a 3 x 3 part, the fourth a
// translation added after it. The fourth column is not read.
struct Mat4x4 {
    float m[16];
};

struct SinCosPair {
    float sin, cos;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Sine and cosine summed from their Taylor series (terms up to the 99th power), for
// arguments from 0 to about 2 pi.
SinCosPair SinCos(float x);

// The angle of a byte in radians, with pi taken as the float 3.1415925 (0x40490FDA).
float ByteAngleRadians(uint8_t angle);

// Rotation for three byte angles: applied with TransformArray it turns a vector first about
// x by aX, then about y by aY, then about z by aZ.
Mat3 RotationMatrix(uint8_t aZ, uint8_t aY, uint8_t aX);

Mat3 IdentityMatrix3();

// dst[i] = src[i] * M for i < n. src may equal dst.
void TransformArray(const Mat3& m, const Vec3* src, Vec3* dst, size_t n);
// dst[i] = src[i] * (first three rows of M4) + fourth row of M4. src may equal dst.
void TransformArrayAffine(const Mat4x4& m4, const Vec3* src, Vec3* dst, size_t n);
Vec3 TransformVector(const Mat3& m, Vec3 v);

// Every element multiplied by s, in place.
void ScaleMatrix3(Mat3& m, float s);
// The inverse by cofactors; a singular matrix gives the zero matrix rather than infinities.
Mat3 InvertMatrix3(const Mat3& m);
// The product a * b (row i of a with column j of b).
Mat3 MultiplyMatrix3(const Mat3& a, const Mat3& b);
Mat3 TransposeMatrix3(const Mat3& m);

inline Vec3 Cross3(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// v scaled to unit length in place; a zero vector stays zero.
void Normalize3(Vec3& v);

// The rigid motion that carries triangle a onto triangle b: a point p of the moved part
// goes to TransformVector(rotation, p) + translation.
struct RigidMotion {
    Mat3 rotation;
    Vec3 translation;
};
RigidMotion TriangleFrameTransform(const Vec3 a[3], const Vec3 b[3]);
