#pragma once
// Closing T-junctions: where a vertex w lies inside a side (a, b) that no face matches from
// the other side, the face on (a, b) is split in two at w, so that both sides of the seam
// share the same vertices.
#include <cstdint>
#include <span>

#include "base/progress.h"
#include "mesh/mesh.h"

// Tolerance of the on-side test, in object units (the rebuilt object spans [-1, 1]).
inline constexpr float kCrackTolerance = 0.0007f;

// Shows "Remove cracks..". A side (a, b) of a face F = (a, b, o) is unmatched when fewer
// faces run from b to a than from a to b (F is one of the first of the surplus, in face
// order): on an open side, F alone; where two sheets meet on an edge, one of three. Its
// junction vertex w is not a corner of a face with both a and b, lies within
// kCrackTolerance of the line through a and b with its projection strictly between them,
// and shares a face with a or b along a direction that runs with (a, b). F is replaced by
// (a, w, o) and (w, b, o): the corner cycle is kept, so the halves pair with the faces
// beyond the seam and face the side F faced. A surface wound one way has no unmatched
// side: a closed object is never changed.
//
// Only faces that existed before the pass are split, each at most once: a face with
// junctions on several sides (or several on one side) needs further passes, until one adds
// nothing. Works from the faces alone (no edge table), so it may run on arrays just
// installed, before the rebuild; vertices are not renumbered. Marks split faces deleted,
// appends the halves and removes deleted faces; the caller rebuilds the derived arrays
// (their sizes no longer fit). Returns the number of faces added (two per split).
uint32_t RemoveCracks(Mesh& mesh, Progress& progress);

// The vertices a midpoint split added: vertex firstVertex + k is the midpoint of edges[k].
struct SplitMidpoints {
    uint32_t firstVertex = 0;
    std::span<const Edge> edges;
};

// The same pass closing only the junctions that split left: an unmatched side's junction
// vertex must be its own midpoint. No tolerance is involved, so on a fine object a vertex
// near the side (the midpoint of another edge) is never taken, and only the faces beside
// the split part are looked at. `split.edges` is only read.
uint32_t RemoveCracks(Mesh& mesh, Progress& progress, const SplitMidpoints& split);
