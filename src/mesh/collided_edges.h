#pragma once
// Collided edges: edges of the mesh that pass through a face which shares neither of their
// end vertices (self-intersections, typically where two joined objects or two chunks
// interpenetrate), and the three repairs built on them. Where parts only meet, an edge
// touches a face without passing through it (it ends on the face or on a copy of one of its
// corners, or lies in its plane): such an edge is not collided, or the repairs would tear
// the seams apart.
//
// Which face counts as an edge's hit is defined by a sweep: the faces are ordered by
// round(10000 x their minimum x + 40000) (SortPairs keeps equal keys in face order), an edge considers the faces of
// that order up to the first whose minimum x lies more than 0.001 right of the edge's larger
// x, skips faces whose box is apart from the edge's box on every axis and faces that share an
// end vertex, and the first face in that order which the segment hits is the edge's hit. The
// pass finds the same hits without walking the order: a uniform grid of face boxes, each cell
// listing its faces in sweep order, so an edge reads only the cells its box touches and stops
// in each cell at the best hit found so far.
#include <cstdint>

#include "base/block.h"
#include "base/progress.h"
#include "base/vecmath.h"

struct Mesh;

// What CollidedEdgePass does with the hits.
enum class CollisionMode : uint8_t {
    kMark,            // "mark intersected edges": collidedEdgeBits and collidedEdgeCount
    kSmoothBehind,    // "smooth inside edges": the end behind the pierced face moves just behind it
    kSmoothOpenness,  // "smooth inside edges 2": the less open end moves just short of the face
    kSplitPierced,    // "tesselate - put new vertex in edge-triangle intersection point"
};

inline constexpr uint32_t kNoHit = 0xFFFFFFFFu;

// Tolerance of the segment test: barycentric coordinates may overshoot by it; a hit nearer
// than it (in object units) to the origin, to a corner, or with an end that near the face's
// plane is a touch and does not count.
inline constexpr float kSegmentEpsilon = 0.0001f;
// How far from the hit point, along the edge, the smoothing modes put the moved vertex.
inline constexpr float kSmoothOffset = 0.008889f;
// Openness (sum of the sines of the corner angles at a vertex) from which a vertex of
// "smooth inside edges 2" counts as open; when both ends are open nothing moves.
inline constexpr float kOpennessThreshold = 3.8f;

// Whether the segment from `origin` along the unit `direction` over `length` passes through
// the triangle (v0, v1, v2) from either side; on a hit `t` is the distance along the
// direction (kSegmentEpsilon < t <= length). A segment that only touches the triangle does
// not hit it: one whose end lies within kSegmentEpsilon of the triangle's plane (an end on
// the face or on a copy of its corner, an edge in the plane) or that meets it within
// kSegmentEpsilon of a corner. A degenerate triangle or a non-finite direction (an edge of
// zero length) never hits.
bool SegmentHitsTriangle(Vec3 origin, Vec3 direction, float length, Vec3 v0, Vec3 v1, Vec3 v2,
                         float& t);

// The first hit of every edge as a face index, kNoHit for none: firstHitFace must hold
// mesh.edgeCount entries. Edges and faces with corners outside the vertices are ignored.
// threadCount as for ParallelRun; 0 picks one worker per processor (at most 31), or the
// calling thread alone for up to 400 faces. The result does not depend on the thread count.
// Returns the number of edges that hit.
uint32_t FindFirstHits(uint32_t* firstHitFace, const Mesh& mesh, int32_t threadCount = 0);

// The same hits by walking the sweep order for every edge: quadratic, kept as the
// reference the grid search is checked against.
uint32_t FindFirstHitsBySweep(uint32_t* firstHitFace, const Mesh& mesh);

// What a pass changed.
struct CollisionResult {
    uint32_t collidedEdges = 0;  // edges that pierce a face
    uint32_t movedVertices = 0;  // smoothing modes
    uint32_t splitFaces = 0;     // kSplitPierced: faces replaced by three (one new vertex each)
};

// Runs the pass on the current edges (mesh.edges must describe mesh.faces). Shows "Collided
// edges detecting.." (kMark, kSplitPierced) or "Smooth inside edges.." first.
//  - kMark: collidedEdgeBits gets one bit per edge, collidedEdgeCount the collided edges
//    minus one (0 when there is none). Nothing else changes.
//  - kSmoothBehind, kSmoothOpenness: moves vertices. Moves are computed from the positions
//    before the pass and applied in edge order, so when several edges move one vertex the
//    move of the last of them stays, whatever the threads did.
//  - kSplitPierced: every pierced face (once, by the first edge in edge order that pierces
//    it) is deleted and three faces around a new vertex at the piercing point are appended,
//    with the winding of the old face; the arrays are installed anew and the collided-edge
//    bits emptied.
// The smoothing and splitting modes leave the derived arrays stale: the caller rebuilds.
CollisionResult CollidedEdgePass(Mesh& mesh, CollisionMode mode, Progress& progress);
