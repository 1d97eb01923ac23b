#pragma once
// Objects with faces that no one outside can see, for the inside-face and inside-vertex
// tests.
#include "mesh_fixtures.h"

// A cube of side 2 around the origin with a cube of side `inner` inside it: vertices 0..7
// outer, 8..15 inner; faces 0..11 outer, 12..23 inner, all facing out of their cube.
inline MeshData CubeInCube(float inner = 0.5f)
{
    MeshData m = Cube();
    for (Vertex& v : m.vertices)
        v = {2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f, 2.0f * v.z - 1.0f};
    const MeshData small = Cube();
    for (Vertex v : small.vertices)
        m.vertices.push_back({inner * (v.x - 0.5f), inner * (v.y - 0.5f), inner * (v.z - 0.5f)});
    for (Face f : small.faces)
        m.faces.push_back({f.a + 8, f.b + 8, f.c + 8});
    return m;
}

// Positions of the face's corners, to find faces again after a rebuild has reordered them.
inline bool FaceHasCornerBeyond(const Mesh& mesh, const Face& f, float limit)
{
    const auto beyond = [&](uint32_t v) {
        const Vertex p = mesh.vertices[v];
        return std::abs(p.x) > limit || std::abs(p.y) > limit || std::abs(p.z) > limit;
    };
    return beyond(f.a) || beyond(f.b) || beyond(f.c);
}
