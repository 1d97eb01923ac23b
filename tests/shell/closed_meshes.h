#pragma once
// The closed meshes of the test data, and what a repair that does not exist to delete
// faces must keep of them: closed, wound one way, and (when it only splits) the volume.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "../formats/format_fixtures.h"
#include "mesh/mesh.h"

// One file per closed shape: spot and fels come in other formats too, with the same faces.
// cycloidal.3ds is closed with 242 edges where two sheets meet (four faces on the edge).
inline constexpr const char* kClosedMeshFiles[] = {
    "meshes/ply/cube_binary.ply", "meshes/lwo/sphere_lwob_tri.lwo",
    "meshes/ply/mirror.ply",      "meshes/3ds/fels.3ds",
    "meshes/ply/spot.ply",        "meshes/3ds/cycloidal.3ds",
};

struct Seams {
    uint32_t openEdges = 0;      // undirected edges used by one face
    uint32_t oddEdges = 0;       // edges used by three faces (or five, ...)
    uint32_t unpairedSides = 0;  // directed sides (a, b) used more often than (b, a): 0 when
                                 // every seam joins faces wound the same way
    friend bool operator==(const Seams&, const Seams&) = default;
};

inline Seams CountSeams(const Mesh& mesh)
{
    std::map<std::pair<uint32_t, uint32_t>, int> sides;  // +1 per (a, b), -1 per (b, a)
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t c[3] = {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c};
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            const std::pair<uint32_t, uint32_t> key{std::min(a, b), std::max(a, b)};
            ++uses[key];
            sides[key] += a < b ? 1 : -1;
        }
    }
    Seams s;
    for (const auto& [edge, count] : uses) {
        s.openEdges += count == 1;
        s.oddEdges += count > 1 && count % 2 == 1;
    }
    for (const auto& [edge, balance] : sides)
        s.unpairedSides += uint32_t(std::abs(balance));
    return s;
}

// Six times the signed volume the faces enclose (positive when they face outwards).
inline double SixTimesVolume(const Mesh& mesh)
{
    double sum = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Vec3 a = mesh.vertices[mesh.faces[f].a], b = mesh.vertices[mesh.faces[f].b],
                   c = mesh.vertices[mesh.faces[f].c];
        sum += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) +
               double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return sum;
}
