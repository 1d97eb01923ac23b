#include "mesh/optimize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "formats/load_object.h"
#include "mesh/rebuild.h"
#include "mesh/vertex_cleanup.h"
#include "mesh_fixtures.h"
#include "topology_checks.h"

namespace {

// The octahedron: every vertex has four faces, all wound outwards.
MeshData Octahedron()
{
    return {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

MeshData Without(MeshData m, size_t face)
{
    m.faces.erase(m.faces.begin() + long(face));
    return m;
}

// A flat fan: centre 0 at `centre`, a ring of six border vertices around the origin.
MeshData Fan(Vec3 centre)
{
    MeshData m;
    m.vertices.push_back(centre);
    for (int k = 0; k < 6; ++k) {
        const float angle = float(k) * 3.14159265f / 3.0f;
        m.vertices.push_back({std::cos(angle), std::sin(angle), 0});
    }
    for (uint32_t k = 0; k < 6; ++k)
        m.faces.push_back({0, 1 + k, 1 + (k + 1) % 6});
    return m;
}

// Undirected edges used by three or more faces: a fill that overlaps its own hole or runs a
// new side along an edge the object already has leaves some.
uint32_t CrowdedEdges(const Mesh& mesh)
{
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t c[3] = {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c};
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(c[k], c[(k + 1) % 3]), std::max(c[k], c[(k + 1) % 3])}];
    }
    uint32_t crowded = 0;
    for (const auto& [edge, count] : uses)
        crowded += count >= 3;
    return crowded;
}

// A closed prism over the polygon `ring` (counter-clockwise seen from +z) with its top left
// open: the hole is the polygon itself. Each top corner has three wall faces, so every
// corner of the hole qualifies, and no top corner is joined to another across the hole.
MeshData OpenPrism(const std::vector<std::array<float, 2>>& ring, std::array<float, 2> centre)
{
    const uint32_t n = uint32_t(ring.size());
    MeshData m;
    for (const auto& [x, y] : ring)
        m.vertices.push_back({x, y, 0});
    for (const auto& [x, y] : ring)
        m.vertices.push_back({x, y, 1});
    // The bottom is a fan round `centre`, which must see the whole ring.
    m.vertices.push_back({centre[0], centre[1], 0});
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t b0 = k, b1 = (k + 1) % n, t0 = n + k, t1 = n + (k + 1) % n;
        m.faces.push_back({2 * n, b1, b0});
        m.faces.push_back({b0, b1, t1});
        m.faces.push_back({b0, t1, t0});
    }
    return m;
}

// A closed box whose top is a 2 x 2 grid of cells (corner (i, j) at x = i, y = j, the middle
// corner (1, 1) inside the top), with the cells listed as {i, j} left open.
MeshData OpenGridBox(const std::vector<std::array<int, 2>>& openCells)
{
    const std::vector<std::array<float, 2>> ring = {{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                                    {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    MeshData m = OpenPrism(ring, {1, 1});
    m.vertices.push_back({1, 1, 1});
    const uint32_t middle = uint32_t(m.vertices.size()) - 1;
    // Top corner (i, j): on the ring (top ring starts at index 8) or the middle.
    const auto top = [&](int i, int j) -> uint32_t {
        for (uint32_t k = 0; k < ring.size(); ++k)
            if (ring[k][0] == float(i) && ring[k][1] == float(j))
                return 8 + k;
        return middle;
    };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            if (std::find(openCells.begin(), openCells.end(), std::array<int, 2>{i, j}) !=
                openCells.end())
                continue;
            const uint32_t p00 = top(i, j), p10 = top(i + 1, j), p11 = top(i + 1, j + 1),
                           p01 = top(i, j + 1);
            m.faces.push_back({p00, p10, p11});
            m.faces.push_back({p00, p11, p01});
        }
    return m;
}

// Two tetrahedra without their tops, joined along the edge 0-2 of the square 0 1 2 3 they
// leave open: the diagonal 0-2 is already an edge of two faces, so only 1-3 may close it.
MeshData TwoOpenTetrahedra()
{
    return {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.7f, 0.3f, 0}, {0.3f, 0.7f, 0}},
            {{0, 4, 1}, {1, 4, 2}, {2, 4, 0}, {2, 5, 3}, {3, 5, 0}, {0, 5, 2}}};
}

std::vector<std::array<float, 2>> RegularPolygon(uint32_t n)
{
    std::vector<std::array<float, 2>> ring;
    for (uint32_t k = 0; k < n; ++k) {
        const double angle = 2.0 * 3.14159265358979 * k / n;
        ring.push_back({float(std::cos(angle)), float(std::sin(angle))});
    }
    return ring;
}

// The same mesh with its vertices renumbered: index v becomes (v + shift) mod count, counted
// backwards when `mirror` is set. Moves the place where a walk round a hole starts.
MeshData Renumbered(MeshData m, uint32_t shift, bool mirror)
{
    const uint32_t n = uint32_t(m.vertices.size());
    const auto to = [&](uint32_t v) { return ((mirror ? n - 1 - v : v) + shift) % n; };
    std::vector<Vertex> vertices(n);
    for (uint32_t v = 0; v < n; ++v)
        vertices[to(v)] = m.vertices[v];
    m.vertices = vertices;
    for (Face& f : m.faces)
        f = {to(f.a), to(f.b), to(f.c)};
    return m;
}

float NormalZ(const Mesh& mesh, const Face& f)
{
    const Vertex* p = mesh.vertices.data();
    return Cross3(p[f.b] - p[f.a], p[f.c] - p[f.a]).z;
}

Mesh Loaded(const MeshData& data)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return mesh;
}

void Rebuild(Mesh& mesh)
{
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
}

}  // namespace

// A triangular hole is found from each of its three corners; the one triangle added
// closes the object facing the same way as its neighbours, whatever order the corner
// indices come in.
TEST(OptimizeMesh, FillHolesClosesATriangularHoleWoundLikeItsNeighbours)
{
    for (size_t removed = 0; removed < 8; ++removed) {
        SCOPED_TRACE(removed);
        Mesh mesh = Loaded(Without(Octahedron(), removed));
        ASSERT_EQ(CheckTopology(mesh).borderEdges, 3u);
        EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0).addedFaces, 1u);
        Rebuild(mesh);
        const Topology t = CheckTopology(mesh);
        EXPECT_EQ(t.borderEdges, 0u);
        EXPECT_EQ(t.unpairedSides, 0u);
    }
}

// Every simple hole closes in one run with n - 2 triangles for its n sides: nothing left
// open, no edge on three faces, every new side paired with the opposite side of its
// neighbour, and every new face facing out of the top (+z) as the hole does, which a fold
// or an overlap in a non-convex hole would break. The renumberings move the vertex the
// walk round the hole starts from.
TEST(OptimizeMesh, FillHolesClosesEachSimpleHoleInOneRun)
{
    struct HoleCase {
        const char* name;
        MeshData mesh;
        uint32_t sides;
    };
    const HoleCase cases[] = {
        {"square", OpenPrism({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.5f, 0.5f}), 4},
        {"pentagon", OpenPrism(RegularPolygon(5), {0, 0}), 5},
        {"L-shape", OpenPrism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {0.5f, 0.5f}), 6},
        // Corners (1, 0) and (1, 1) lie on straight runs of the rim: no ear at them until
        // a neighbour is clipped, and no triangle may end on them.
        {"grid hole with straight runs", OpenGridBox({{0, 0}, {1, 0}}), 6},
        {"a diagonal that is already an edge", TwoOpenTetrahedra(), 4},
    };
    for (const HoleCase& c : cases) {
        for (uint32_t shift = 0; shift < c.mesh.vertices.size(); ++shift) {
            for (bool mirror : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " shift " + std::to_string(shift) +
                             (mirror ? " mirrored" : ""));
                Mesh mesh = Loaded(Renumbered(c.mesh, shift, mirror));
                ASSERT_EQ(CheckTopology(mesh).borderEdges, c.sides);
                const uint32_t before = mesh.faceCount;
                const OptimizeResult r = OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0);
                ASSERT_EQ(r.addedFaces, c.sides - 2);
                ASSERT_EQ(mesh.faceCount, before + c.sides - 2);
                for (uint32_t f = 0; f < r.addedFaces; ++f)
                    EXPECT_GT(NormalZ(mesh, mesh.faces[f]), 0.0f) << "new face " << f;
                const Topology t = CheckTopology(mesh);
                EXPECT_EQ(t.borderEdges, 0u);
                EXPECT_EQ(t.unpairedSides, 0u);
                EXPECT_EQ(CrowdedEdges(mesh), 0u);
            }
        }
    }
}

// Which holes are taken is decided at their corners: a hole is closed when one of its
// corners has more than two faces and exactly two border neighbours. The cube without a
// side closes although corner 0 keeps only two faces; a strip of two triangles, whose
// corners have at most two faces, is no hole to close. A rim that passes a corner twice
// (two square holes touching at the middle of the grid) stays open: no way round it pairs
// every side once.
TEST(OptimizeMesh, FillHolesTakesOnlyHolesTheCornerRuleAccepts)
{
    MeshData cube = Cube();
    cube.faces.erase(cube.faces.begin(), cube.faces.begin() + 2);  // the z = 0 side
    const MeshData strip{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};
    struct AcceptCase {
        const char* name;
        MeshData mesh;
        uint32_t added, borderEdgesAfter;
    };
    const AcceptCase cases[] = {
        {"cube without a side", cube, 2, 0},
        {"strip of two triangles", strip, 0, 4},
        {"two holes touching at a corner", OpenGridBox({{0, 0}, {1, 1}}), 0, 8},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = Loaded(c.mesh);
        EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0).addedFaces, c.added);
        const Topology t = CheckTopology(mesh);
        EXPECT_EQ(t.borderEdges, c.borderEdgesAfter);
        EXPECT_EQ(t.unpairedSides, c.borderEdgesAfter);
        EXPECT_EQ(CrowdedEdges(mesh), 0u);
    }
}

// At most kMaxHoleTriangles new faces per run, and a hole that needs more than are left is
// left whole for a later run rather than half closed.
TEST(OptimizeMesh, FillHolesClosesAHoleWholeOrNotAtAll)
{
    for (uint32_t sides : {kMaxHoleTriangles + 2, kMaxHoleTriangles + 3}) {
        SCOPED_TRACE(sides);
        Mesh mesh = Loaded(OpenPrism(RegularPolygon(sides), {0, 0}));
        const bool fits = sides - 2 <= kMaxHoleTriangles;
        EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0).addedFaces,
                  fits ? sides - 2 : 0u);
        EXPECT_EQ(CheckTopology(mesh).borderEdges, fits ? 0u : sides);
    }
}

TEST(OptimizeMesh, DecreaseShortestEdgeMovesOnlyInteriorVertices)
{
    Mesh mesh = Loaded(Fan({0.2f, 0, 0}));
    std::vector<Vertex> before(mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount);
    EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kDecreaseShortestEdge, false, 0).movedVertices,
              1u);
    uint32_t centre = 0;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        if (before[v].x == mesh.vertices[v].x && before[v].y == mesh.vertices[v].y)
            continue;
        centre = v;
    }
    // The centre went halfway towards the ring vertex at (1, 0): its x is 0.6 after the
    // rebuild's fit, which left these coordinates as they were.
    EXPECT_NEAR(mesh.vertices[centre].x, 0.6f, 1e-5f);
    EXPECT_NEAR(mesh.vertices[centre].y, 0.0f, 1e-5f);
}

TEST(OptimizeMesh, DeformGeometryEvensAnElongatedFanOnly)
{
    Mesh regular = Loaded(Fan({0, 0, 0}));
    EXPECT_EQ(OptimizeMesh(regular, OptimizationKind::kDeformGeometry, false, 0).movedVertices, 0u);

    Mesh skewed = Loaded(Fan({0.6f, 0, 0}));
    uint32_t centre = 0;
    for (uint32_t v = 0; v < skewed.vertexCount; ++v)
        if (std::fabs(skewed.vertices[v].y) < 1e-6f && std::fabs(skewed.vertices[v].x) < 0.99f)
            centre = v;
    const float x = skewed.vertices[centre].x;
    EXPECT_EQ(OptimizeMesh(skewed, OptimizationKind::kDeformGeometry, false, 0).movedVertices, 1u);
    EXPECT_LT(std::fabs(skewed.vertices[centre].x), std::fabs(x));  // towards the middle
}

TEST(OptimizeMesh, RemoveClenchedDeletesOnlyOnEdgesOfThreeFaces)
{
    Mesh closed = Loaded(Octahedron());
    EXPECT_EQ(OptimizeMesh(closed, OptimizationKind::kRemoveClenched, false, 0).deletedFaces, 0u);

    // Three pages of a book on the spine 0-1, and a fan around each end so that both ends
    // have more than two faces.
    MeshData book{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}},
                  {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}};
    Mesh mesh = Loaded(book);
    const std::vector<Face> pages = FacesOf(mesh);
    // The pair found at one end of the spine deletes the first page, the pair found at the
    // other end the second; the spine is then on one face and the third page stays.
    EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kRemoveClenched, false, 0).deletedFaces, 2u);
    const std::vector<Face> expected = {kDeletedFace, kDeletedFace, pages[2]};
    EXPECT_EQ(FacesOf(mesh), expected);
    Rebuild(mesh);
    EXPECT_EQ(mesh.faceCount, 1u);
}

// Restricted to a chunk, only that chunk's holes are filled; the chunk's face numbered 0
// takes part (without it the hole beside it would not be seen as simple).
TEST(OptimizeMesh, RestrictedToAChunk)
{
    struct ChunkCase {
        const char* name;
        MeshData part;
        uint32_t sides;
    };
    const ChunkCase cases[] = {
        {"triangular holes", Without(Octahedron(), 7), 3},
        {"pentagonal holes", OpenPrism(RegularPolygon(5), {0, 0}), 5},
    };
    for (const ChunkCase& c : cases) {
        MeshData two = c.part;
        const uint32_t n = uint32_t(c.part.vertices.size());
        for (Vertex v : c.part.vertices)
            two.vertices.push_back({v.x + 3, v.y, v.z});
        for (Face f : c.part.faces)
            two.faces.push_back({f.a + n, f.b + n, f.c + n});
        for (uint32_t chunk : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + " chunk " + std::to_string(chunk));
            Mesh mesh = Loaded(two);
            ASSERT_EQ(mesh.chunkCount, 2u);
            EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, true, chunk).addedFaces,
                      c.sides - 2);
            Rebuild(mesh);
            EXPECT_EQ(CheckTopology(mesh).borderEdges, c.sides);
            EXPECT_EQ(CrowdedEdges(mesh), 0u);
        }
    }
}

// Real models with holes, run once through the command's own sequence (optimise, drop
// deleted faces and unused vertices, rebuild): the open edges go down, to none where every
// hole is simple, and no edge ends on three faces that did not before (the game models
// bring a few of their own).
TEST(OptimizeMesh, FillHolesOnRealModels)
{
    struct ModelCase {
        const char* file;
        bool closesAll;
    };
    const ModelCase cases[] = {
        {"meshes/3ds/jeep1.3ds", false},  // some rims pass a corner twice or cannot be clipped
        {"meshes/md2/faerie.md2", true},
        {"meshes/md2/sydney.md2", true},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.file);
        Mesh mesh;
        NullProgress progress;
        ASSERT_TRUE(
            LoadObjectFile(mesh, std::string(VESKARO_DATA_DIR) + "/" + c.file, progress).Ok());
        const uint32_t openBefore = CheckTopology(mesh).borderEdges;
        const uint32_t crowdedBefore = CrowdedEdges(mesh);
        ASSERT_GT(openBefore, 0u);
        OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0);
        RemoveDeletedFaces(mesh);
        RemoveUnusedVertices(mesh, progress);
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
        const Topology after = CheckTopology(mesh);
        EXPECT_LT(after.borderEdges, openBefore);
        if (c.closesAll) {
            EXPECT_EQ(after.borderEdges, 0u);
        }
        EXPECT_EQ(CrowdedEdges(mesh), crowdedBefore);
    }
}
