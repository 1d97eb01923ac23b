#include "mesh/vertex_cleanup.h"

#include <algorithm>
#include <cmath>

#include "base/bits.h"
#include "mesh/mesh.h"
#include "mesh/weld_steps.h"

uint32_t RemoveUnusedVertices(Mesh& mesh, Progress& progress)
{
    progress.Show("Remove unused vertices..");
    const uint32_t vertexCount = mesh.vertexCount;
    Face* faces = mesh.faces.data();
    const uint32_t faceCount = mesh.faceCount;

    // Mark the used vertices, number them in their old order, renumber the corners. This
    // keeps the result of sorting the corner records by vertex and numbering the groups,
    // in linear time.
    Block<uint32_t> newIndex(vertexCount, BlockFill::kZero);
    uint32_t* map = newIndex.data();
    // note: a face with a corner out of range (a deleted face not yet compacted) uses no
    // vertex and keeps its corners.
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = faces[f];
        if (!CornersInRange(face, vertexCount))
            continue;
        map[face.a] = 1;
        map[face.b] = 1;
        map[face.c] = 1;
    }
    uint32_t used = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t isUsed = map[v];
        map[v] = used;
        used += isUsed;
    }
    if (used == vertexCount)
        return vertexCount;  // nothing to drop: the arrays stay exactly as they are

    for (uint32_t f = 0; f < faceCount; ++f) {
        Face& face = faces[f];
        if (CornersInRange(face, vertexCount))
            face = {map[face.a], map[face.b], map[face.c]};
    }
    // Compact in place: a vertex only ever moves down. Vertex normals, when present, move
    // with their vertices so a detection between normals and edges keeps them aligned.
    Vertex* vertices = mesh.vertices.data();
    Vec3* normals = mesh.vertexNormals.size() >= vertexCount ? mesh.vertexNormals.data() : nullptr;
    uint32_t next = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const bool isUsed = (v + 1 < vertexCount ? map[v + 1] : used) != map[v];
        if (!isUsed)
            continue;
        vertices[next] = vertices[v];
        if (normals)
            normals[next] = normals[v];
        ++next;
    }
    assert(next == used);
    mesh.vertexCount = used;
    return used;
}

void MergeVertices(Mesh& mesh, const MergeOptions& options, Progress& progress)
{
    const uint32_t vertexCount = mesh.vertexCount;
    if (vertexCount == 0 || mesh.screenVertices.size() < vertexCount ||
        mesh.viewVertexNormals.size() < vertexCount)
        return;
    Vec3* positions = mesh.screenVertices.data();
    const Vec3* normals = mesh.viewVertexNormals.data();

    WeldWindow window{options.x1, options.y1, options.x2, options.y2};
    if (options.rescaled) {
        // Search in object space: undo the zoomed view turn, into the same array.
        const Mat3 inverse = InvertMatrix3(options.scaledViewMatrix);
        TransformArray(inverse, mesh.vertices.data(), positions, vertexCount);
        window = {-0.9f, -0.9f, 0.9f, 0.9f};
    }
    const WeldRanges ranges = FindWeldRanges(mesh, options);
    if (!ranges.valid)
        return;

    progress.Show("Remove redundant vertices..");
    WeldState state;
    const uint32_t eligibleCount =
        MarkEligibleVertices(state, positions, normals, vertexCount, window);
    const float t = options.tolerance;
    const Vec3 c = options.normalTolerance;
    // The windows [p - t, p + t) and (n - c, n + c] are empty unless t and every c are
    // positive: then no pair can pass and no vertex moves (the command's first normal
    // tolerance is 0, so this is its everyday case).
    if (eligibleCount >= 2 && t > 0.0f && c.x > 0.0f && c.y > 0.0f && c.z > 0.0f) {
        BuildWeldGrid(state, positions, normals, vertexCount, eligibleCount, window, t, c.z);
        WeldPartners(mesh, state, options, ranges);
        ApplyWelds(mesh, state.welder.data());
    }
    RemoveUnusedVertices(mesh, progress);
}
