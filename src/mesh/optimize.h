#pragma once
// Local optimisations of the mesh around each vertex, chosen under "select optimization".
//
// Terms, for a vertex v: its fan is the faces with v as a corner; its neighbour list the
// other two corners of each fan face, sorted. A neighbour listed once lies on a border
// edge, twice on an edge of two faces, three or more times on a clenched edge. v is
// interior when no neighbour is listed once. Vertices with at most two faces are left
// alone.
#include <cstdint>

struct Mesh;

enum class OptimizationKind : uint8_t {
    kFillHoles,             // a triangle across every simple border vertex
    kDeformGeometry,        // interior vertices moved so their faces are less elongated
    kDecreaseShortestEdge,  // interior vertices moved halfway to their nearest neighbour
    kRemoveClenched,        // faces on edges of three or more faces deleted
};

// At most this many hole triangles and clenched edges per run; running again treats more.
inline constexpr uint32_t kMaxHoleTriangles = 4501;
inline constexpr uint32_t kMaxClenchedPairs = 1991;

struct OptimizeResult {
    uint32_t addedFaces = 0;     // fill holes
    uint32_t movedVertices = 0;  // deform geometry, decrease shortest edge
    uint32_t deletedFaces = 0;   // remove clenched triangles
};

// Applies one optimisation to the whole object or, with restrictToChunk, to the faces of
// `chunk` (the face numbered 0 counts with its chunk). Fill holes puts the new triangles
// before the old faces, each wound against the border face beside it so it faces the same
// way; remove clenched marks faces deleted. The caller removes deleted faces and rebuilds.
OptimizeResult OptimizeMesh(Mesh& mesh, OptimizationKind kind, bool restrictToChunk,
                            uint32_t chunk);
