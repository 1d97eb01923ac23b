#pragma once
// Checks of a face list's topology shared by the repair tests.
#include <cstdint>
#include <map>
#include <utility>

#include "mesh/mesh.h"

struct Topology {
    uint32_t borderEdges = 0;    // undirected edges used by exactly one face
    uint32_t unpairedSides = 0;  // directed sides (a, b) without a side (b, a): 0 when the
                                 // surface is closed and every face is wound the same way
};

inline Topology CheckTopology(const Mesh& mesh)
{
    std::map<std::pair<uint32_t, uint32_t>, int> undirected, directed;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t c[3] = {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c};
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    }
    Topology t;
    for (const auto& [edge, count] : undirected)
        t.borderEdges += count == 1;
    for (const auto& [side, count] : directed)
        t.unpairedSides += directed.count({side.second, side.first}) == 0;
    return t;
}
