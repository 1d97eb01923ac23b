/*
 * Tallies faces by how deep they sink through halving cells before a centre plane separates their
 * corners; the counting pass zeroes its tallies, then runs the stateless descent per face.
 */
#include "mesh/octal_tree.h"

#include "base/vecmath.h"
#include "mesh/mesh.h"

uint32_t OctalNodeOf(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 centre{0.0f, 0.0f, 0.0f};
    float half = 1.0f;
    uint32_t node = 0;
    for (int depth = 0; depth < 3; ++depth) {
        // On each axis the corners must all lie above the centre or all at or below it.
        uint32_t octant = 0;
        const float ca[3] = {a.x, a.y, a.z}, cb[3] = {b.x, b.y, b.z}, cc[3] = {c.x, c.y, c.z};
        const float cm[3] = {centre.x, centre.y, centre.z};
        for (int axis = 0; axis < 3; ++axis) {
            const int above = (ca[axis] > cm[axis]) + (cb[axis] > cm[axis]) + (cc[axis] > cm[axis]);
            if (above == 1 || above == 2)
                return node;
            octant |= uint32_t(above == 3) << axis;
        }
        // Halved before the move, so child centres sit at ±0.5, then ±0.25.
        half *= 0.5f;
        centre.x += (octant & 1) ? half : -half;
        centre.y += (octant & 2) ? half : -half;
        centre.z += (octant & 4) ? half : -half;
        // Octants 5, 3, 2 give 1, then 1 + 3 = 4, then 4 + 16 = 20; the maximum is 8 + 56 = 64,
        // the last counter.
        node = depth == 0 ? 1 : depth == 1 ? 1 + octant : node + 8 * octant;
    }
    return node;
}

void CountOctalTree(OctalCounts& counts, const Mesh& mesh)
{
    counts.fill(0);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face c = mesh.faces[f];
        // Must precede the vertex lookups, which index by these corners.
        if (!CornersInRange(c, mesh.vertexCount))
            continue;
        ++counts[OctalNodeOf(mesh.vertices[c.a], mesh.vertices[c.b], mesh.vertices[c.c])];
    }
}
