#pragma once
// The edges at each vertex, the relation the midpoint split and the crack repair walk.
#include <cstdint>

#include "base/block.h"
#include "mesh/mesh.h"

// An edge seen from one of its ends: the far end and the edge's index in mesh.edges.
struct EdgeEnd {
    uint32_t other, edge;
};

// For every vertex v, the edges that have v as an end, packed: ends[first[v]] ..
// ends[first[v + 1] - 1], in ascending edge order. `first` has vertexCount + 1 entries.
struct VertexEdgeIndex {
    Block<uint32_t> first;
    Block<EdgeEnd> ends;
};

// Builds the index for mesh.edges. An edge with an end at or above vertexCount (a table
// that no longer fits the mesh) or with equal ends is left out.
void BuildVertexEdgeIndex(VertexEdgeIndex& index, const Mesh& mesh);

// The index in mesh.edges of the first edge joining a and b, or kDeletedIndex.
uint32_t FindEdge(const VertexEdgeIndex& index, uint32_t a, uint32_t b);
