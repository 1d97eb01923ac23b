#pragma once
// The octal tree display's counting: every face goes down a shallow tree of cubic cells of
// the unit box (root centred at the origin, half-size 1; the children of a cell numbered by
// octant: bit 0 the upper half in x, bit 1 in y, bit 2 in z) as long as its three corners
// share one octant, at most three levels, and is counted in the node it stops in.
//
// Node numbers: 0 for the root, 1 for depth 1 whatever the octant, 1 + o2 for depth 2 and
// 1 + o2 + 8 x o3 for depth 3 (o2, o3 the octants of the second and third descent). The
// first octant does not enter the number, so cells of different branches share a counter:
// the display shows, per marker, how many faces sit in cells of that shape.
#include <array>
#include <cstdint>

#include "base/vecmath.h"

struct Mesh;

inline constexpr uint32_t kOctalNodeCount = 65;  // node numbers 0 .. 64
using OctalCounts = std::array<uint32_t, kOctalNodeCount>;

// The node number of a face with these corners.
uint32_t OctalNodeOf(const Vec3& a, const Vec3& b, const Vec3& c);

// Faces per node number; faces with a corner outside the vertices are not counted.
void CountOctalTree(OctalCounts& counts, const Mesh& mesh);
