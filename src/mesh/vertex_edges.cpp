/*
 * Lists edges under both their ends, so looking up a vertex pair scans one vertex's edges, not the
 * whole table.
 */
#include "mesh/vertex_edges.h"

#include <algorithm>

#include "mesh/vertex_faces.h"

void BuildVertexEdgeIndex(VertexEdgeIndex& index, const Mesh& mesh)
{
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t edgeCount = uint32_t(std::min<size_t>(mesh.edgeCount, mesh.edges.size()));
    const Edge* edges = mesh.edges.data();
    BuildPackedIndex(index.first, index.ends, vertexCount, [&](auto&& emit) {
        for (uint32_t e = 0; e < edgeCount; ++e) {
            const Edge edge = edges[e];
            // An end out of range would be counted past the offsets; equal ends would list the
            // edge twice at one vertex.
            if (edge.a >= vertexCount || edge.b >= vertexCount || edge.a == edge.b)
                continue;
            emit(edge.a, EdgeEnd{edge.b, e});
            emit(edge.b, EdgeEnd{edge.a, e});
        }
    });
}

uint32_t FindEdge(const VertexEdgeIndex& index, uint32_t a, uint32_t b)
{
    // Widened before adding: 0xFFFFFFFF + 1 in 32 bits would wrap to 0 and pass.
    if (size_t(a) + 1 >= index.first.size())
        return kDeletedIndex;
    const EdgeEnd* ends = index.ends.data();
    // An out-of-range b needs no test: it matches no entry.
    for (uint32_t k = index.first[a]; k < index.first[a + 1]; ++k)
        if (ends[k].other == b)
            return ends[k].edge;
    return kDeletedIndex;
}
