#include "mesh/normals.h"

#include <cmath>
#include <cstring>

#include "mesh/mesh.h"

namespace {
inline Vec3 Unit(Vec3 n)
{
    const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
    // A zero-area face (or a vertex whose faces cancel) keeps a zero normal: the renderer
    // shades it dark instead of spreading a NaN.
    const float scale = lengthSquared > 0.0f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
    return {n.x * scale, n.y * scale, n.z * scale};
}
}  // namespace

void ComputeFaceNormals(Mesh& mesh, Progress& progress)
{
    progress.Show("Calculating normals ..");
    const Vertex* p = mesh.vertices.data();
    const Face* faces = mesh.faces.data();
    Vec3* normals = mesh.faceNormals.data();
    const uint32_t n = mesh.faceCount;
    assert(mesh.faceNormals.size() >= n);
    const uint32_t vertexCount = mesh.vertexCount;
    for (uint32_t f = 0; f < n; ++f) {
        const Face face = faces[f];
        // A face marked deleted and not yet compacted has no normal.
        if (!CornersInRange(face, vertexCount)) {
            normals[f] = {0, 0, 0};
            continue;
        }
        const Vec3 a = p[face.a];
        // (P[c] - P[a]) x (P[a] - P[b]) equals (P[b] - P[a]) x (P[c] - P[a]).
        normals[f] = Unit(Cross3(p[face.b] - a, p[face.c] - a));
    }
}

void ComputeVertexNormals(Mesh& mesh)
{
    const uint32_t vertexCount = mesh.vertexCount;
    Vec3* normals = mesh.vertexNormals.data();
    assert(mesh.vertexNormals.size() >= vertexCount);
    std::memset(static_cast<void*>(normals), 0, sizeof(Vec3) * vertexCount);
    const Face* faces = mesh.faces.data();
    const Vec3* faceNormals = mesh.faceNormals.data();
    const uint32_t n = mesh.faceCount;
    // Each face adds its normal once per corner, unweighted.
    for (uint32_t f = 0; f < n; ++f) {
        const Face face = faces[f];
        if (!CornersInRange(face, vertexCount))
            continue;
        const Vec3 fn = faceNormals[f];
        normals[face.a] = normals[face.a] + fn;
        normals[face.b] = normals[face.b] + fn;
        normals[face.c] = normals[face.c] + fn;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Unit(normals[v]);
}
