#include "mesh/vertex_edges.h"

#include <algorithm>

void BuildVertexEdgeIndex(VertexEdgeIndex& index, const Mesh& mesh)
{
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t edgeCount = uint32_t(std::min<size_t>(mesh.edgeCount, mesh.edges.size()));
    const Edge* edges = mesh.edges.data();
    index.first.Reset(size_t(vertexCount) + 1, BlockFill::kZero);
    uint32_t* first = index.first.data();
    uint32_t endCount = 0;
    for (uint32_t e = 0; e < edgeCount; ++e) {
        const Edge edge = edges[e];
        if (edge.a >= vertexCount || edge.b >= vertexCount || edge.a == edge.b)
            continue;
        ++first[edge.a + 1];
        ++first[edge.b + 1];
        endCount += 2;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    index.ends.Reset(endCount, BlockFill::kAny);
    EdgeEnd* ends = index.ends.data();
    // A cursor per vertex, shifted back afterwards (as the vertex-face index does).
    for (uint32_t e = 0; e < edgeCount; ++e) {
        const Edge edge = edges[e];
        if (edge.a >= vertexCount || edge.b >= vertexCount || edge.a == edge.b)
            continue;
        ends[first[edge.a]++] = {edge.b, e};
        ends[first[edge.b]++] = {edge.a, e};
    }
    for (uint32_t v = vertexCount; v > 0; --v)
        first[v] = first[v - 1];
    first[0] = 0;
}

uint32_t FindEdge(const VertexEdgeIndex& index, uint32_t a, uint32_t b)
{
    if (size_t(a) + 1 >= index.first.size())
        return kDeletedIndex;
    const EdgeEnd* ends = index.ends.data();
    for (uint32_t k = index.first[a]; k < index.first[a + 1]; ++k)
        if (ends[k].other == b)
            return ends[k].edge;
    return kDeletedIndex;
}
