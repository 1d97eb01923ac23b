#pragma once
// Closing a loop of vertices, the rim of a hole, with triangles: ear clipping in the plane
// the loop fits best.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mesh/mesh.h"

// Whether the object already has an edge between vertices a and b: a new face with that
// side would put the edge on three faces.
using EdgeTest = std::function<bool(uint32_t a, uint32_t b)>;

// Triangulates the loop loop[0] -> loop[1] -> ... -> loop[n - 1] -> loop[0] (n >= 3 indices
// into `positions`, each once). On success appends n - 2 faces to `out` and returns true:
// each face has its corners in loop order, so every side of the loop is a side of one new
// face running the same way, every diagonal is a side of two new faces running opposite
// ways, and the faces face the side from which the loop turns counter-clockwise.
// Returns false and appends nothing when the loop, projected on the plane given by its
// Newell normal, is not a simple polygon of positive area, or when clipping gets stuck
// because every remaining ear would need a diagonal that `isEdge` reports (it is asked
// only about diagonals, never about sides of the loop). Time O(n^2).
bool TriangulateLoop(std::vector<Face>& out, const Vertex* positions,
                     std::span<const uint32_t> loop, const EdgeTest& isEdge);
