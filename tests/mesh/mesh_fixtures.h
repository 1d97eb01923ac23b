#pragma once
// Small meshes built in code for the mesh tests.
#include <string>
#include <vector>

#include "base/progress.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};

// Unit cube corners 0..7 (bit 0 = x, bit 1 = y, bit 2 = z), 12 outward-facing triangles.
inline MeshData Cube(float offset = 0.0f)
{
    MeshData m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({float(i & 1) + offset, float((i >> 1) & 1), float((i >> 2) & 1)});
    m.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return m;
}

inline MeshData Tetrahedron()
{
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

// Two unit cubes side by side, the first one's faces first.
inline MeshData TwoCubes()
{
    MeshData a = Cube(0.0f), b = Cube(3.0f);
    for (Face f : b.faces)
        a.faces.push_back({f.a + 8, f.b + 8, f.c + 8});
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    return a;
}

// Puts the arrays into a mesh as a loader would, without rebuilding.
inline void Install(Mesh& mesh, const MeshData& data)
{
    InstallMeshArrays(mesh, data.vertices, data.faces);
}

inline std::vector<Face> FacesOf(const Mesh& mesh)
{
    return {mesh.faces.data(), mesh.faces.data() + mesh.faceCount};
}

// Captures the progress texts in order.
class RecordingProgress final : public Progress {
public:
    std::vector<std::string> texts;
    void Show(std::string_view text) override { texts.emplace_back(text); }
};
