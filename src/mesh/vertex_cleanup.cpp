#include "mesh/vertex_cleanup.h"

#include <algorithm>
#include <cmath>

#include "base/bits.h"
#include "mesh/chunks.h"
#include "mesh/mesh.h"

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

namespace {

// A vertex in its cell, keyed by the x of its view normal: partners need that within
// (n.x - c.x, n.x + c.x], so a binary search finds the few worth testing in a dense cell.
// The item carries the vertex's position and normal so that scanning a cell reads one
// contiguous run instead of two scattered arrays.
struct GridItem {
    float key;  // normal x
    float ny, nz;
    Vec3 p;
    uint32_t vertex;
};

struct MergeGrid {
    float x0 = 0, y0 = 0;   // lower corner of the rectangle
    float cell = 1;         // cell size, at least the tolerance
    uint32_t columns = 1, rows = 1;
    Block<uint32_t> start;  // columns * rows + 1 offsets into items
    Block<GridItem> items;  // eligible vertices, by the x of their normal within each cell

    uint32_t Column(float x) const
    {
        const float c = std::floor((x - x0) / cell);
        return c <= 0 ? 0 : c >= float(columns - 1) ? columns - 1 : uint32_t(c);
    }
    uint32_t Row(float y) const
    {
        const float r = std::floor((y - y0) / cell);
        return r <= 0 ? 0 : r >= float(rows - 1) ? rows - 1 : uint32_t(r);
    }
};

constexpr uint64_t kMaxCells = uint64_t(1) << 22;

}  // namespace

void MergeVertices(Mesh& mesh, const MergeOptions& options, Progress& progress)
{
    const uint32_t vertexCount = mesh.vertexCount;
    if (vertexCount == 0 || mesh.screenVertices.size() < vertexCount ||
        mesh.viewVertexNormals.size() < vertexCount)
        return;
    Vec3* positions = mesh.screenVertices.data();
    const Vec3* normals = mesh.viewVertexNormals.data();

    float x1 = options.x1, y1 = options.y1, x2 = options.x2, y2 = options.y2;
    if (options.rescaled) {
        // Search in object space: undo the zoomed view turn, into the same array.
        const Mat3 inverse = InvertMatrix3(options.scaledViewMatrix);
        TransformArray(inverse, mesh.vertices.data(), positions, vertexCount);
        x1 = -0.9f, y1 = -0.9f, x2 = 0.9f, y2 = 0.9f;
    }
    const float xLo = std::min(x1, x2), xHi = std::max(x1, x2);
    const float yLo = std::min(y1, y2), yHi = std::max(y1, y2);

    VertexFaceIndex index;
    BuildVertexFaceIndex(index, mesh);

    uint32_t rangeLo = 0, rangeHi = vertexCount;
    const uint32_t tableEntries = std::min<uint64_t>(uint64_t(mesh.chunkCount) + 1, mesh.chunkTable.size());
    if (options.restrictToChunk) {
        if (options.chunk >= tableEntries)
            return;
        const ChunkRecord& r = mesh.chunkTable[options.chunk];
        rangeLo = std::min(r.firstVertex, vertexCount);
        rangeHi = uint32_t(std::min<uint64_t>(uint64_t(r.firstVertex) + r.vertexCount, vertexCount));
    }

    progress.Show("Remove redundant vertices..");
    Block<uint8_t> excluded(BitArrayBytes(vertexCount), BlockFill::kZero);
    uint8_t* excludedBits = excluded.data();
    uint32_t eligibleCount = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Vec3 p = positions[v];
        const Vec3 n = normals[v];
        // NaN is outside too. A vertex with a NaN in its normal or depth can neither have
        // nor be a partner (every comparison with it fails): it stays out of the search.
        if (!(p.x >= xLo && p.x < xHi && p.y >= yLo && p.y < yHi) || p.z != p.z || n.x != n.x ||
            n.y != n.y || n.z != n.z)
            SetBit(excludedBits, v);
        else
            ++eligibleCount;
    }
    const float t = options.tolerance;
    const Vec3 c = options.normalTolerance;
    // The windows [p - t, p + t) and (n - c, n + c] are empty unless t and every c are
    // positive: then no pair can pass and no vertex moves (the command's first normal
    // tolerance is 0, so this is its everyday case).
    if (eligibleCount < 2 || !(t > 0.0f) || !(c.x > 0.0f) || !(c.y > 0.0f) || !(c.z > 0.0f)) {
        RemoveUnusedVertices(mesh, progress);
        return;
    }

    // Partners of i lie within [p_i - t, p_i + t) on x and y, so within one cell of i's
    // cell on a grid whose cells are at least t wide (a hair wider against rounding).
    MergeGrid grid;
    grid.x0 = xLo, grid.y0 = yLo;
    grid.cell = t * 1.0001f;
    for (;;) {
        const double columns = std::ceil(double(xHi - xLo) / grid.cell) + 1;
        const double rows = std::ceil(double(yHi - yLo) / grid.cell) + 1;
        if (columns * rows <= double(kMaxCells)) {
            grid.columns = uint32_t(columns), grid.rows = uint32_t(rows);
            break;
        }
        grid.cell *= 2;  // a coarser grid is still correct, only slower
    }
    const size_t cellCount = size_t(grid.columns) * grid.rows;
    grid.start.Reset(cellCount + 1, BlockFill::kZero);
    grid.items.Reset(eligibleCount, BlockFill::kAny);
    Block<uint32_t> cellOf(vertexCount, BlockFill::kAny);
    uint32_t* start = grid.start.data();
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (TestBit(excludedBits, v))
            continue;
        const uint32_t cell = grid.Row(positions[v].y) * grid.columns + grid.Column(positions[v].x);
        cellOf[v] = cell;
        ++start[cell + 1];
    }
    for (size_t c = 0; c < cellCount; ++c)
        start[c + 1] += start[c];
    {
        Block<uint32_t> fill(cellCount, BlockFill::kAny);
        CopyElements(fill.data(), start, cellCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            if (!TestBit(excludedBits, v))
                grid.items[fill[cellOf[v]]++] = {normals[v].x, normals[v].y, normals[v].z, positions[v], v};
    }
    auto byKey = [](const GridItem& a, const GridItem& b) { return a.key < b.key; };
    for (size_t cell = 0; cell < cellCount; ++cell)
        if (start[cell + 1] - start[cell] > 1)
            std::sort(grid.items.data() + start[cell], grid.items.data() + start[cell + 1], byKey);

    const ChunkRecord* table = mesh.chunkTable.data();
    // Each cell's live items are start[cell] .. end[cell] - 1. An excluded vertex is never a
    // partner again; when a scan meets many, the cell is compacted (keeping the key order),
    // so cells drain as the weld goes on. Each vertex's partners are sorted by index before
    // they are welded, as a scan over every vertex would meet them.
    Block<uint32_t> cellEnd(cellCount, BlockFill::kAny);
    CopyElements(cellEnd.data(), start + 1, cellCount);
    uint32_t* end = cellEnd.data();
    GridItem* items = grid.items.data();
    Face* faces = mesh.faces.data();
    const uint32_t* first = index.first.data();
    const uint32_t* vertexFaces = index.faces.data();
    Block<uint32_t> partners(eligibleCount, BlockFill::kAny);

    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (options.ownChunkOnly) {
            // The chunk whose vertex range holds i; if none does, the previous range stays.
            for (uint32_t k = 0; k < tableEntries; ++k) {
                if (i >= table[k].firstVertex && i - table[k].firstVertex < table[k].vertexCount) {
                    rangeLo = table[k].firstVertex;
                    rangeHi = table[k].firstVertex + table[k].vertexCount;
                    break;
                }
            }
        }
        if (TestBit(excludedBits, i) || i < rangeLo || i >= rangeHi)
            continue;
        const Vec3 p = positions[i];
        const Vec3 n = normals[i];
        const uint32_t column = cellOf[i] % grid.columns;
        const uint32_t row = cellOf[i] / grid.columns;
        uint32_t partnerCount = 0;
        for (uint32_t r = row ? row - 1 : 0; r <= row + 1 && r < grid.rows; ++r) {
            for (uint32_t q = column ? column - 1 : 0; q <= column + 1 && q < grid.columns; ++q) {
                const uint32_t cell = r * grid.columns + q;
                GridItem* lo = items + start[cell];
                GridItem* hi = items + end[cell];
                GridItem* k = std::upper_bound(lo, hi, n.x - c.x, [](float value, const GridItem& item) {
                    return value < item.key;
                });
                uint32_t stale = 0, seen = 0;
                for (; k < hi && k->key <= n.x + c.x; ++k) {
                    const uint32_t j = k->vertex;
                    ++seen;
                    if (TestBit(excludedBits, j)) {
                        ++stale;
                        continue;
                    }
                    if (j == i || j < rangeLo || j >= rangeHi)
                        continue;
                    const Vec3 pj = k->p;
                    const bool near = p.x - t <= pj.x && pj.x < p.x + t && p.y - t <= pj.y &&
                                      pj.y < p.y + t &&
                                      (!options.useZ || (p.z - t <= pj.z && pj.z < p.z + t));
                    const bool alike = n.y - c.y < k->ny && k->ny <= n.y + c.y && n.z - c.z < k->nz &&
                                       k->nz <= n.z + c.z;
                    if (near && alike)
                        partners[partnerCount++] = j;
                }
                if (stale >= 8 && 2 * stale >= seen) {
                    GridItem* out = lo;
                    for (GridItem* it = lo; it < hi; ++it)
                        if (!TestBit(excludedBits, it->vertex))
                            *out++ = *it;
                    end[cell] = uint32_t(out - items);
                }
            }
        }
        // Welded in ascending order, as a scan over every vertex would meet them.
        std::sort(partners.data(), partners.data() + partnerCount);
        for (uint32_t k = 0; k < partnerCount; ++k) {
            const uint32_t j = partners[k];
            for (uint32_t e = first[j]; e < first[j + 1]; ++e) {
                Face& f = faces[vertexFaces[e]];
                if (f.a == j)
                    f.a = i;
                if (f.b == j)
                    f.b = i;
                if (f.c == j)
                    f.c = i;
            }
            SetBit(excludedBits, j);
        }
    }
    RemoveUnusedVertices(mesh, progress);
}
