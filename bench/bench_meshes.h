#pragma once
// Meshes generated for the benchmarks: a closed torus of rows x columns quads (two
// triangles each), and the same surface as a soup of separate triangles.
#include <cmath>
#include <vector>

#include "mesh/mesh.h"

struct GeneratedMesh {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};

inline GeneratedMesh Torus(uint32_t rows, uint32_t columns)
{
    GeneratedMesh m;
    m.vertices.reserve(size_t(rows) * columns);
    for (uint32_t r = 0; r < rows; ++r) {
        const float a = 6.2831853f * float(r) / float(rows);
        for (uint32_t c = 0; c < columns; ++c) {
            const float b = 6.2831853f * float(c) / float(columns);
            const float ring = 1.0f + 0.35f * std::cos(a);
            m.vertices.push_back({ring * std::cos(b), ring * std::sin(b), 0.35f * std::sin(a)});
        }
    }
    m.faces.reserve(size_t(rows) * columns * 2);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t r1 = (r + 1) % rows, c1 = (c + 1) % columns;
            const uint32_t v00 = r * columns + c, v01 = r * columns + c1;
            const uint32_t v10 = r1 * columns + c, v11 = r1 * columns + c1;
            m.faces.push_back({v00, v01, v11});
            m.faces.push_back({v00, v11, v10});
        }
    }
    return m;
}

// Every face with three vertices of its own, at the same places.
inline GeneratedMesh Soup(const GeneratedMesh& surface)
{
    GeneratedMesh m;
    m.vertices.reserve(surface.faces.size() * 3);
    for (const Face& f : surface.faces) {
        const uint32_t base = uint32_t(m.vertices.size());
        m.vertices.push_back(surface.vertices[f.a]);
        m.vertices.push_back(surface.vertices[f.b]);
        m.vertices.push_back(surface.vertices[f.c]);
        m.faces.push_back({base, base + 1, base + 2});
    }
    return m;
}

// Two tori of rows x columns quads each; the second turned a quarter about x and moved by
// half its ring radius along x: each passes through the other's hole and their tubes cross.
inline GeneratedMesh LinkedTori(uint32_t rows, uint32_t columns)
{
    GeneratedMesh m = Torus(rows, columns);
    const GeneratedMesh b = Torus(rows, columns);
    const uint32_t base = uint32_t(m.vertices.size());
    for (Vertex v : b.vertices)
        m.vertices.push_back({v.x + 0.5f, v.z, -v.y});
    for (Face f : b.faces)
        m.faces.push_back({f.a + base, f.b + base, f.c + base});
    return m;
}

// 70,000 and 1,000,000 faces.
inline GeneratedMesh MediumTorus() { return Torus(175, 200); }
inline GeneratedMesh LargeTorus() { return Torus(500, 1000); }

inline void InstallGenerated(Mesh& mesh, const GeneratedMesh& g)
{
    InstallMeshArrays(mesh, g.vertices, g.faces);
}
