#pragma once
// The table of unique edges, grouped by chunk, with a border flag per edge.
#include "base/progress.h"

struct Mesh;

// Shows "Calculating edges .." and replaces mesh.edges, edgeCount, borderEdgeBits and
// chunkEdgeRanges: per chunk number in ascending order, the chunk's unique edges sorted by
// (first, second), each edge's border bit set when it occurs in exactly one face of its
// chunk. With chunkCount <= 1 all faces form one group (entry 0 of chunkEdgeRanges).
// Needs the faces sorted by chunk (SortFacesByChunk).
void BuildEdges(Mesh& mesh, Progress& progress);
