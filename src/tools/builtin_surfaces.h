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
// apart from -1 to 1 (the cube's control points).
inline constexpr int kLatticePointCount = 56;
