#include "mesh/vertex_cleanup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh_fixtures.h"

TEST(RemoveUnusedVertices, KeepsOrderAndRenumbersPastDroppedVertices)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, Cube());
    const std::vector<Face> before = FacesOf(mesh);
    EXPECT_EQ(RemoveUnusedVertices(mesh, progress), 8u);
    EXPECT_EQ(FacesOf(mesh), before);  // nothing unused: nothing changes

    // Vertex 1 is used only by a face deleted before the call: it goes, higher indices drop.
    MeshData data{{{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 3}, {1, 2, 3}}};
    Install(mesh, data);
    mesh.faces[1] = kDeletedFace;
    RemoveDeletedFaces(mesh);
    EXPECT_EQ(RemoveUnusedVertices(mesh, progress), 3u);
    EXPECT_EQ(mesh.faces[0], (Face{0, 1, 2}));
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 1.0f);
}

namespace {

// Two coincident pairs in a 100 x 100 view: (0, 1) and (2, 3), each pair with equal normals,
// plus a far vertex; screen positions are set directly.
void TwoPairs(Mesh& mesh)
{
    MeshData data{{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 4}, {1, 3, 4}}};
    Install(mesh, data);
    const Vec3 screen[5] = {{10, 10, 0}, {10, 10, 0}, {60, 10, 0}, {61, 10, 0}, {30, 80, 0}};
    for (uint32_t v = 0; v < 5; ++v) {
        mesh.screenVertices[v] = screen[v];
        mesh.viewVertexNormals[v] = {0, 0, -1};
    }
}

}  // namespace

TEST(MergeVertices, WeldsCloseAlikeVerticesInsideTheRectangle)
{
    struct Case {
        const char* name;
        MergeOptions options;
        uint32_t vertices;
    };
    MergeOptions base;
    base.tolerance = 4;
    base.normalTolerance = {0.01f, 0.01f, 0.01f};
    base.x1 = 0, base.y1 = 0, base.x2 = 100, base.y2 = 100;
    MergeOptions noNormalTolerance = base;
    noNormalTolerance.normalTolerance = {0, 0, 0};
    MergeOptions leftHalf = base;
    leftHalf.x2 = 50;  // only the first pair is inside
    MergeOptions empty = base;
    empty.x2 = 0;
    MergeOptions huge = base;
    huge.tolerance = 3e38f;  // so large that a grid cell is infinitely wide
    const Case cases[] = {
        {"a huge tolerance welds every alike vertex", huge, 1},
        {"both pairs welded", base, 3},
        {"normal tolerance 0 welds nothing", noNormalTolerance, 5},
        {"outside the rectangle stays apart", leftHalf, 4},
        {"an empty rectangle welds nothing", empty, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        TwoPairs(mesh);
        NullProgress progress;
        MergeVertices(mesh, c.options, progress);
        EXPECT_EQ(mesh.vertexCount, c.vertices);
    }
    // The weld keeps the lower index: face 1 now uses vertex 0.
    Mesh mesh;
    TwoPairs(mesh);
    NullProgress progress;
    MergeVertices(mesh, base, progress);
    EXPECT_EQ(mesh.faces[1], (Face{0, 1, 2}));
}

TEST(MergeVertices, OwnChunkRestrictionKeepsNeighbouringChunksApart)
{
    // Two separate triangles touching at one screen point: the last vertex of the first
    // chunk's range and the first of the second.
    Mesh mesh;
    NullProgress progress;
    Install(mesh, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}},
                   {{0, 1, 2}, {3, 4, 5}}});
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    ASSERT_EQ(mesh.chunkCount, 2u);
    mesh.chunkTable[0] = {1, 3, 3, 0};
    mesh.chunkTable[1] = {1, 3, 0, 1};
    for (uint32_t v = 0; v < 6; ++v) {
        mesh.screenVertices[v] = {v == 3 ? 20.0f : float(v) * 8, 10, 0};
        mesh.viewVertexNormals[v] = {0, 0, -1};
    }
    mesh.screenVertices[2] = {20, 10, 0};
    MergeOptions options;
    options.tolerance = 4;
    options.normalTolerance = {0.01f, 0.01f, 0.01f};
    options.x2 = 100, options.y2 = 100;
    options.ownChunkOnly = true;
    MergeVertices(mesh, options, progress);
    EXPECT_EQ(mesh.vertexCount, 6u);
    options.ownChunkOnly = false;
    MergeVertices(mesh, options, progress);
    EXPECT_EQ(mesh.vertexCount, 5u);
}

TEST(MergeVertices, GridGivesTheSameWeldsAsComparingEveryPair)
{
    // Random clustered points with a few normal directions: the grid search must weld
    // exactly as the all-pairs rule, which is written out here as the reference.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0.0f, 60.0f);
    std::uniform_int_distribution<int> pick(0, 2);
    const uint32_t n = 600;
    MeshData data;
    for (uint32_t i = 0; i < n; ++i)
        data.vertices.push_back({float(i), 0, 0});
    for (uint32_t i = 0; i + 2 < n; i += 3)
        data.faces.push_back({i, i + 1, i + 2});
    std::vector<Vec3> screen(n), normal(n);
    for (uint32_t i = 0; i < n; ++i) {
        screen[i] = {std::round(coord(rng)) * 0.5f, std::round(coord(rng)) * 0.5f,
                     coord(rng) * 0.1f};
        normal[i] = {0, float(pick(rng)) * 0.004f, -1};
    }
    MergeOptions options;
    options.tolerance = 2;
    options.normalTolerance = {0.005f, 0.005f, 0.005f};
    options.x1 = 3, options.y1 = 0, options.x2 = 28, options.y2 = 30;

    // Reference: quadratic scan.
    std::vector<Face> faces = data.faces;
    std::vector<bool> excluded(n);
    for (uint32_t v = 0; v < n; ++v)
        excluded[v] =
            !(screen[v].x >= 3 && screen[v].x < 28 && screen[v].y >= 0 && screen[v].y < 30);
    std::vector<std::vector<uint32_t>> facesOf(n);
    for (uint32_t f = 0; f < faces.size(); ++f)
        for (uint32_t v : {faces[f].a, faces[f].b, faces[f].c})
            facesOf[v].push_back(f);
    const float t = options.tolerance, c = 0.005f;
    for (uint32_t i = 0; i < n; ++i) {
        if (excluded[i])
            continue;
        for (uint32_t j = 0; j < n; ++j) {
            if (j == i || excluded[j])
                continue;
            const Vec3 p = screen[i], q = screen[j], m = normal[i], o = normal[j];
            const bool near = p.x - t <= q.x && q.x < p.x + t && p.y - t <= q.y && q.y < p.y + t &&
                              p.z - t <= q.z && q.z < p.z + t;
            const bool alike = m.x - c < o.x && o.x <= m.x + c && m.y - c < o.y && o.y <= m.y + c &&
                               m.z - c < o.z && o.z <= m.z + c;
            if (!near || !alike)
                continue;
            for (uint32_t f : facesOf[j]) {
                if (faces[f].a == j)
                    faces[f].a = i;
                if (faces[f].b == j)
                    faces[f].b = i;
                if (faces[f].c == j)
                    faces[f].c = i;
            }
            excluded[j] = true;
        }
    }

    Mesh mesh;
    Install(mesh, data);
    for (uint32_t v = 0; v < n; ++v) {
        mesh.screenVertices[v] = screen[v];
        mesh.viewVertexNormals[v] = normal[v];
    }
    NullProgress progress;
    MergeVertices(mesh, options, progress);
    // Compare the welds through vertex positions (x holds the old index), since the merge
    // also renumbers away the welded vertices.
    ASSERT_EQ(mesh.faceCount, faces.size());
    uint32_t welded = 0;
    for (uint32_t f = 0; f < faces.size(); ++f) {
        const Face got = mesh.faces[f];
        EXPECT_EQ(uint32_t(mesh.vertices[got.a].x), faces[f].a);
        EXPECT_EQ(uint32_t(mesh.vertices[got.b].x), faces[f].b);
        EXPECT_EQ(uint32_t(mesh.vertices[got.c].x), faces[f].c);
        welded += faces[f].a != data.faces[f].a || faces[f].b != data.faces[f].b ||
                  faces[f].c != data.faces[f].c;
    }
    EXPECT_GT(welded, 20u);  // the fixture really welds
}

// The weld of a soup seen as the benchmark sees it (a torus of separate triangles, the
// welding normal tolerance d = 5): the faces after the weld are fingerprinted, so a faster
// search that changes any weld shows here. The fingerprint was taken with the plain grid
// search, checked against the all-pairs rule above.
TEST(MergeVertices, WeldsASoupExactlyAsBefore)
{
    MeshData soup;
    const uint32_t rows = 120, columns = 200;
    std::vector<Vertex> grid;
    for (uint32_t r = 0; r < rows; ++r) {
        const float a = 6.2831853f * float(r) / float(rows);
        for (uint32_t c = 0; c < columns; ++c) {
            const float b = 6.2831853f * float(c) / float(columns);
            const float ring = 1.0f + 0.35f * std::cos(a);
            grid.push_back({ring * std::cos(b), ring * std::sin(b), 0.35f * std::sin(a)});
        }
    }
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t r1 = (r + 1) % rows, c1 = (c + 1) % columns;
            const uint32_t q[4] = {r * columns + c, r * columns + c1, r1 * columns + c1,
                                   r1 * columns + c};
            const std::array<uint32_t, 3> halves[2] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (const std::array<uint32_t, 3>& t : halves) {
                const uint32_t base = uint32_t(soup.vertices.size());
                for (int k = 0; k < 3; ++k)
                    soup.vertices.push_back(grid[t[k]]);
                soup.faces.push_back({base, base + 1, base + 2});
            }
        }
    }
    Mesh mesh;
    NullProgress progress;
    Install(mesh, soup);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        mesh.screenVertices[v] = mesh.vertices[v] * 360.0f + Vec3{760, 504, 0};
        mesh.viewVertexNormals[v] = mesh.vertexNormals[v];
    }
    MergeOptions options;
    options.tolerance = 4;
    const float c = float(5u << 10) * 0.000002f;
    options.normalTolerance = {c, c, c};
    options.x1 = 0, options.y1 = 0, options.x2 = 1520, options.y2 = 1008;
    MergeVertices(mesh, options, progress);
    uint64_t hash = 1469598103934665603u;
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        for (uint32_t v : {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c})
            hash = (hash ^ v) * 1099511628211u;
    EXPECT_EQ(mesh.vertexCount, 69088u);  // of 144,000
    EXPECT_EQ(hash, 8476492287204240443u);
}
