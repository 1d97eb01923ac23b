#pragma once
// Local optimisations of the mesh around each vertex, chosen under "select optimization".
//
// Terms, for a vertex v: its fan is the faces with v as a corner; its neighbour list the
// other two corners of each fan face, sorted. A neighbour listed once lies on a border
// edge, twice on an edge of two faces, three or more times on a clenched edge. v is
// interior when no neighbour is listed once. Vertices with at most two faces are left
// alone (fill holes still closes a rim that passes them).
#include <cstdint>

struct Mesh;

enum class OptimizationKind : uint8_t {
    kFillHoles,             // simple holes closed, each with triangles across its rim
    kDeformGeometry,        // interior vertices moved so their faces are less elongated
    kDecreaseShortestEdge,  // interior vertices moved halfway to their nearest neighbour
    kRemoveClenched,        // faces on edges of three or more faces deleted
};

// At most this many hole triangles and clenched edges per run; running again treats more.
// A hole that needs more triangles than a run has left waits whole for a later run.
inline constexpr uint32_t kMaxHoleTriangles = 4501;
inline constexpr uint32_t kMaxClenchedPairs = 1991;

struct OptimizeResult {
    uint32_t addedFaces = 0;     // fill holes
    uint32_t movedVertices = 0;  // deform geometry, decrease shortest edge
    uint32_t deletedFaces = 0;   // remove clenched triangles
};

// Applies one optimisation to the whole object or, with restrictToChunk, to the faces of
// `chunk` (the face numbered 0 counts with its chunk). Remove clenched marks faces deleted.
// The caller removes deleted faces and rebuilds.
//
// Fill holes takes a hole when one of its corners has more than two faces and exactly two
// border neighbours. A hole of n >= 4 sides must have a rim that passes each corner once
// (every corner with exactly two border neighbours); it is closed by n - 2 triangles found
// by ear clipping on the plane that fits the rim best (TriangulateLoop), or left open when
// its rim is not simple in that plane or every way to close it would give an edge that the
// object has already. A hole of three sides takes its one triangle. Each new side runs
// against the border face beside it (where the faces round a rim disagree, against most of
// them), so the new faces face the same way as their neighbours and no edge ends on three
// faces. The new triangles go before the old faces.
OptimizeResult OptimizeMesh(Mesh& mesh, OptimizationKind kind, bool restrictToChunk,
                            uint32_t chunk);
