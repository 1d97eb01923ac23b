#pragma once
// The built-in heart: a thin tube swept along a B-spline through 200 noisy points that wind
// more than eight times round a circle, squeezed into a heart-like shape and given random
// bumps, plus a small solid emblem (a heart outline with a cross) from a fixed table. It
// stands in whenever there is no usable object file.
#include "base/progress.h"
#include "tools/curves.h"

struct Mesh;
struct Random;

// The heart's sizes before the rebuild: the sweep of 2,688 path points with rings of 8, and
// the emblem. The rebuild then drops the sweep's last ring, which no face uses.
inline constexpr uint32_t kHeartSweepVertices = 21504;
inline constexpr uint32_t kHeartSweepFaces = 42976;
inline constexpr uint32_t kHeartEmblemVertices = 52;
inline constexpr uint32_t kHeartEmblemFaces = 94;

// Replaces the mesh with a new heart (new noise and bump positions from `random` each
// time). Writes control points 1 to 200 of the curve, which the spline editor then shows,
// and uses its sample buffer. Leaves the arrays allocated for 49,000 vertices and faces
// with the real counts set; the caller runs RebuildMeshData with DerivedArrays::kFresh.
// `shape` is the sweep of "splines objects": the pipe unless that is "wall".
void MakeHeartObject(Mesh& mesh, SplineCurve& curve, Random& random, Progress& progress,
                     SweepShape shape = SweepShape::kPipe, Vec3 wallAxis = {0.0f, 0.0f, 1.0f});
