#pragma once
// The cubic curves of the spline tools and the sweep that turns a sampled curve into a
// mesh: a tube along the curve ("pipe") or a solid swept about a fixed axis ("wall").
#include <cstddef>
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"
#include "mesh/mesh.h"

enum class CurveType : uint8_t { kBezier, kBspline, kCatmullRom, kHermite };

// The Hermite tangents' shape: m0 = [(P1 - P0)(1 + bias) + (P2 - P1)(1 - bias)] (1 - tension) / 2
// and m1 likewise one point on. The editor's default handle gives bias 0.3, tension 0.
struct HermiteShape {
    float bias = 0.3f;
    float tension = 0.0f;
};

// Room of the control-point array and of the sample buffer.
inline constexpr size_t kControlPointCapacity = 20480;
inline constexpr size_t kSplineSampleCapacity = 32768;

// The one editable curve's points and the buffer its samples go to. Control point 0 is the
// curve's start (the origin until the user moves it). The App owns one.
struct SplineCurve {
    Block<Vec3> controlPoints{kControlPointCapacity};
    Block<Vec3> samples{kSplineSampleCapacity};
};

// One segment at four parameter values at once, from its four control points, in 32-bit
// float arithmetic.
void EvaluateSegment(Vec3 out[4], CurveType type, const Vec3 control[4], const float t[4],
                     HermiteShape hermite = {});

// Samples segmentCount segments of samplesPerSegment points each, at t = 1/n .. n/n (t = 0
// is not emitted, so the very first control point is never a sample). Segment s starts at
// control point 3s for Bezier (neighbours share their end points) and at s for the others
// (a sliding window of four). Stops early rather than read past controlCount points or
// write past capacity; returns the number of points written.
size_t SampleCurve(Vec3* out, size_t capacity, CurveType type, const Vec3* control,
                   size_t controlCount, uint32_t segmentCount, uint32_t samplesPerSegment,
                   HermiteShape hermite = {});

// Places control points 1 .. 3c + 4 evenly around the unit circle in the x-y plane,
// starting at (1, 0, 0); point 0 keeps its position. `control` has room for 3c + 5 points.
void ResetControlPoints(Vec3* control, uint32_t segmentCount);

// The right-handed rotation about the unit axis a by the angle of sine s and cosine c, as a
// matrix for TransformArray: v -> c v + s (a x v) + (1 - c)(a . v) a.
Mat3 AxisAngleMatrix(Vec3 axis, float s, float c);

enum class SweepShape : uint8_t { kPipe, kWall };

struct SweepCounts {
    uint32_t faceCount = 0;
    uint32_t vertexCount = 0;
};

// Builds ringCount vertices around each of pathCount path points and joins ring j to ring
// j + 1 for j up to pathCount - 3 (the last ring stays unconnected): pathCount * ringCount
// vertices and 2 * ringCount * (pathCount - 2) faces. Pipe: each ring is a circle of
// `radius` about the path, in the plane across it; it reads path points up to
// path[pathCount + 1], so `path` holds pathCount + 2 points. Wall: each ring is the path
// point rotated about `wallAxis` (unit) plus the point itself. The arrays have room for the
// counts returned. pathCount below 3 builds nothing.
SweepCounts SweepSpline(Vertex* vertices, Face* faces, SweepShape shape, Vec3 wallAxis,
                        uint32_t ringCount, const Vec3* path, uint32_t pathCount, float radius);
