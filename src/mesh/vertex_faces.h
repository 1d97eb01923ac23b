#pragma once
// The faces around each vertex, the relation chunk detection, the weld and the repairs walk.
#include <cstdint>

#include <span>

#include "base/block.h"
#include "mesh/mesh.h"

// For every vertex, the faces that use it, packed: the faces of vertex v are
// faces[first[v]] .. faces[first[v + 1] - 1], ascending, a face listed once per corner
// that is v. `first` has vertexCount + 1 entries.
struct VertexFaceIndex {
    Block<uint32_t> first;
    Block<uint32_t> faces;
};

// Builds the index for the current faces; corners at or above vertexCount are skipped.
void BuildVertexFaceIndex(VertexFaceIndex& index, const Mesh& mesh);
// The same for any face list (a writer's faces, not a mesh's).
void BuildVertexFaceIndex(VertexFaceIndex& index, std::span<const Face> faces,
                          uint32_t vertexCount);
