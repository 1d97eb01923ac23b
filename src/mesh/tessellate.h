#pragma once
// The one-to-four midpoint split: each chosen face is replaced by the four triangles its
// corners and its three edge midpoints form. Neighbours that were not chosen keep their
// long edges, so a partial split leaves T-junctions for RemoveCracks (cracks.h), which
// closes them exactly when told how the midpoints are numbered (SplitMidpoints: the old
// vertex count and the mesh's edge table).
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"
#include "mesh/mesh.h"

// Which faces are split. A face is split when every condition holds.
struct TessellationChoice {
    // Target "area": all three corners' screen x and y within `area` (x0, y0, x1, y1 in
    // view pixels; min <= p < max on each axis). Screen positions are the object times
    // scaledViewMatrix plus the centre: they only select, they never become vertices.
    bool wholeObject = true;
    float area[4] = {};
    Mat3 scaledViewMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    float centreX = 0, centreY = 0;
    // "Z coordinate positive": only faces turned towards the viewer (the z of the face's
    // normal seen through scaledViewMatrix is negative).
    bool frontFacesOnly = false;
    // Only faces of this chunk (with the face numbered 0 in its chunk, see FaceOfChunk).
    bool restrictToChunk = false;
    uint32_t chunk = 0;
    // Only faces with a corner not seen from outside (its insideVertexBits bit clear) and
    // an edge that passes through another face (its collidedEdgeBits bit set).
    bool insideAndCollided = false;
};

enum class TessellationStatus : uint8_t {
    kDone,        // the arrays hold the split object (maybe nothing was chosen)
    kNoAnalysis,  // insideAndCollided without bit arrays that cover the mesh
    kStaleEdges,  // a side of a chosen face is not in the edge table: splitting stopped there
    kTooLarge,    // the result would need indices beyond 32 bits: nothing split
};

struct TessellationResult {
    Block<Vertex> vertices;  // the old vertices, then the midpoint of each edge e at
                             // vertexCount + e (unused midpoints stay until the clean-up)
    Block<Face> faces;       // the old faces, each split one replaced by its first quarter,
                             // then the three other quarters of each split face
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t splitCount = 0;  // faces split
    TessellationStatus status = TessellationStatus::kDone;
};

// Splits the chosen faces of `mesh` (which must have a current edge table) and returns the
// new arrays; the mesh is not touched. Midpoints are computed in object space, so the
// object never goes through the rounding of the view. Every quarter keeps the winding of
// the face it came from. With kStaleEdges the faces before the failing one are split and
// the rest are copied unsplit.
TessellationResult TessellateMidpoints(const Mesh& mesh, const TessellationChoice& choice);
