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

// The packed relation both vertex indexes are: items grouped by vertex, vertex v's items at
// first[v] .. first[v + 1] - 1 in the order `each` gives them. `each(emit)` must call
// emit(vertex, item) for every pair (vertex below vertexCount), the same way both times it
// runs: once to count, once to fill through a cursor per vertex.
template <class Item, class EachPair>
void BuildPackedIndex(Block<uint32_t>& first, Block<Item>& items, uint32_t vertexCount,
                      EachPair&& each)
{
    first.Reset(size_t(vertexCount) + 1, BlockFill::kZero);
    uint32_t* offsets = first.data();
    uint32_t total = 0;
    each([&](uint32_t v, const Item&) {
        ++offsets[v + 1];
        ++total;
    });
    for (uint32_t v = 0; v < vertexCount; ++v)
        offsets[v + 1] += offsets[v];
    items.Reset(total, BlockFill::kAny);
    Item* out = items.data();
    each([&](uint32_t v, const Item& item) { out[offsets[v]++] = item; });
    // The cursors ended one group further on: shift them back to the start offsets.
    for (uint32_t v = vertexCount; v > 0; --v)
        offsets[v] = offsets[v - 1];
    offsets[0] = 0;
}

// Builds the index for the current faces; corners at or above vertexCount are skipped.
void BuildVertexFaceIndex(VertexFaceIndex& index, const Mesh& mesh);
// The same for any face list (a writer's faces, not a mesh's).
void BuildVertexFaceIndex(VertexFaceIndex& index, std::span<const Face> faces,
                          uint32_t vertexCount);
