#pragma once
// Closing T-junctions: where a vertex w lies inside an edge (a, b) and is joined by an edge
// to an end of it, the face on (a, b) is split in two at w, so that both sides of the seam
// share the same vertices.
#include <cstdint>

#include "base/progress.h"

struct Mesh;

// Tolerance of the on-edge test, in object units (the rebuilt object spans [-1, 1]).
inline constexpr float kCrackTolerance = 0.0007f;

// Needs a current edge table. Shows "Remove cracks..". For each edge (a, b) and each edge
// (v, w) at one of its ends that runs along it, w is on (a, b) when its distance from the
// line is below kCrackTolerance and its projection lies strictly between a and b; then the
// first face that existed before the pass and has both a and b as corners, (o, a, b), is
// replaced by (o, a, w) and (o, w, b), each wound as the replaced face. A face is split at
// most once per pass. Marks split faces deleted, appends the halves and removes deleted
// faces; the caller rebuilds the derived arrays (their sizes no longer fit). Returns the
// number of faces added (two per split).
uint32_t RemoveCracks(Mesh& mesh, Progress& progress);
