#pragma once
// The built-in Bezier objects ("spoon", "cup", "pot" and the cube of the deformation
// lattice): control points fitted into about [-1, 1], standing upright in the view, and
// their bicubic patches as 4 x 4 control nets row by row. Constant data, built into the
// program.
#include <cstdint>
#include <span>

#include "base/vecmath.h"

enum class BuiltinObject : uint8_t { kSpoon, kCup, kPot, kCube, kCount };

struct BuiltinSurface {
    std::span<const Vec3> points;
    // 16 indices per patch into `points` (0-based, local to this object).
    std::span<const uint16_t[16]> patches;
};

BuiltinSurface GetBuiltinSurface(BuiltinObject object);

// The 56 points of the deformation lattice: the surface of a 4 x 4 x 4 lattice spaced 2/3
// apart from -1 to 1 (the cube's control points). Their numbering is fixed, because the
// deformations read the cube's patches by index (patch 0 is the patch net, patches 0-3 in
// order the 64-point volume lattice, points 0-47 its markers):
//   0-15 the face z = 1 and 16-31 the face z = -1 (x fastest, then y);
//   32-35 and 36-39 the rows y = -1 at z = 1/3 and z = -1/3, 40-43 and 44-47 the same at
//   y = 1 (x ascending); 48-51 the inner points of x = -1 and 52-55 those of x = 1.
// Patches: 0 z = 1, 1 y = -1, 2 z = -1, 3 y = 1, 4 x = -1, 5 x = 1; patches 1 and 3 run
// rows from z = 1 down, patches 4 and 5 run columns from z = 1 down.
inline constexpr int kLatticePointCount = 56;
