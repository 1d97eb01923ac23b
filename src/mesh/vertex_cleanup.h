#pragma once
// Keeping the vertex array tidy: dropping unused vertices and welding close ones.
#include <cstdint>

#include "base/progress.h"
#include "base/vecmath.h"

struct Mesh;

// Drops every vertex that no face uses and renumbers the rest in their old relative order
// (a mesh without unused vertices comes out unchanged). Rewrites mesh.faces in place and
// replaces mesh.vertices by a block with room for the larger of vertexCount + 33 and
// 2 x faceCount vertices. Deleted faces (kDeletedIndex corners) must be removed first.
// Shows "Remove unused vertices..". Returns the new vertexCount.
uint32_t RemoveUnusedVertices(Mesh& mesh, Progress& progress);

struct MergeOptions {
    float tolerance = 2.0f;         // t: search positions within [p - t, p + t) on each axis
    Vec3 normalTolerance{0, 0, 0};  // c: view normals within (n - c, n + c] on each axis
    bool useZ = true;               // compare z as well as x and y
    bool restrictToChunk = false;   // only the vertices of `chunk` (its chunkTable range)
    bool ownChunkOnly = false;      // partners only from a vertex's own chunk range
    bool rescaled = false;          // search in object space through the inverse view
    uint32_t chunk = 0;
    // The selection rectangle in view pixels (ignored in rescaled mode, which uses
    // [-0.9, 0.9) in x and y): p is inside when min <= p < max on x and y.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Mat3 scaledViewMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // for rescaled mode
};

// Welds every partner j of a vertex i (i ascending; j ascending, j != i, both eligible) by
// pointing j's faces at i, then removes the welded-away vertices. Reads screenVertices and
// viewVertexNormals (current for the view), and chunkTable for the chunk restrictions.
// Faces that became degenerate stay until the next RemoveDeletedFaces. Shows "Remove
// redundant vertices..". Runs in about linear time: partners are searched in a grid of
// cells 2t wide, visited in ascending index order, so the welds are the same as comparing
// every pair.
void MergeVertices(Mesh& mesh, const MergeOptions& options, Progress& progress);
