// Collided edges: the segment test, touching told from piercing, the grid search against the
// sweep it replaces, the three repairs on fixtures small enough to know every hit, and real
// files whose parts meet, against an all-pairs reference.
#include "mesh/collided_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/random.h"
#include "formats/load_object.h"
#include "mesh/mesh.h"
#include "mesh_fixtures.h"

namespace {

// Installs the arrays and the unique edges in ascending order, without the rebuild (which
// would refit and reorder the fixture).
void InstallWithEdges(Mesh& mesh, const MeshData& data)
{
    Install(mesh, data);
    std::set<std::pair<uint32_t, uint32_t>> unique;
    for (const Face& f : data.faces)
        for (auto [a, b] : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}})
            if (a != b && a < data.vertices.size() && b < data.vertices.size())
                unique.insert({std::min(a, b), std::max(a, b)});
    mesh.edges.Reset(unique.size());
    mesh.edgeCount = 0;
    for (auto [a, b] : unique)
        mesh.edges[mesh.edgeCount++] = {a, b};
}

// A triangle F in the plane z = 0 (normal +z) and, above and below it, the vertices of a
// second triangle. Vertex 3 is below F, vertex 4 above; the faces after F are the caller's.
MeshData PiercedTriangle(std::vector<Vertex> more, std::vector<Face> faces)
{
    MeshData m;
    m.vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, -0.5f}, {0, 0, 0.5f}};
    m.vertices.insert(m.vertices.end(), more.begin(), more.end());
    m.faces = {{0, 1, 2}};
    m.faces.insert(m.faces.end(), faces.begin(), faces.end());
    return m;
}

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

Vec3 Unit(Vec3 v) { return v * (1.0f / std::sqrt(Dot3(v, v))); }

TEST(SegmentHitsTriangle, HitsFromEitherSideWithinTheSegmentOnly)
{
    const Vec3 v0{-1, -1, 0}, v1{1, -1, 0}, v2{0, 1, 0};
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float length;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"down through the middle", {0, 0, 1}, {0, 0, -1}, 2.0f, true, 1.0f},
        {"up from the back side", {0, 0, -1}, {0, 0, 1}, 2.0f, true, 1.0f},
        {"ends on the face: a touch, no hit", {0, 0, 1}, {0, 0, -1}, 1.0f, false, 0},
        {"ends short of the face", {0, 0, 1}, {0, 0, -1}, 0.9f, false, 0},
        {"starts on the face: within epsilon, no hit", {0, 0, 0}, {0, 0, 1}, 1.0f, false, 0},
        {"beside the triangle", {1.5f, 0.5f, 1}, {0, 0, -1}, 2.0f, false, 0},
        {"in the face's plane", {-2, 0, 0}, {1, 0, 0}, 4.0f, false, 0},
        {"zero-length edge", {0, 0, 1}, {NAN, NAN, NAN}, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1;
        EXPECT_EQ(SegmentHitsTriangle(c.origin, c.direction, c.length, v0, v1, v2, t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6f);
        }
    }
    float t;
    EXPECT_FALSE(SegmentHitsTriangle({0, 0, 1}, {0, 0, -1}, 2.0f, v0, v0, v2, t))
        << "degenerate triangle";
}

TEST(CollidedEdges, MarksEdgesThroughFacesButNotThroughNeighbours)
{
    struct Case {
        const char* name;
        MeshData mesh;
        std::vector<Edge> collided;
        uint32_t shownCount;
    };
    const Case cases[] = {
        // G = (3, 4, 0) shares vertex 0 with F: only its edge 3-4 passes through F.
        {"one edge through a face", PiercedTriangle({}, {{3, 4, 0}}), {{3, 4}}, 0},
        // Both edges from vertex 3 cross z = 0 inside F; 4-5 stays above it.
        {"two edges", PiercedTriangle({{0.2f, 0, 0.5f}}, {{3, 4, 5}}), {{3, 4}, {3, 5}}, 1},
        {"separate cubes", TwoCubes(), {}, 0},
        // A closed cube: every edge meets only faces that share its ends.
        {"cube", Cube(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        InstallWithEdges(mesh, c.mesh);
        RecordingProgress progress;
        const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kMark, progress);
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Collided edges detecting.."});
        ASSERT_EQ(mesh.collidedEdgeBits.size(), BitArrayBytes(mesh.edgeCount));
        std::vector<Edge> marked;
        for (uint32_t e = 0; e < mesh.edgeCount; ++e)
            if (TestBit(mesh.collidedEdgeBits.data(), e))
                marked.push_back(mesh.edges[e]);
        EXPECT_EQ(marked, c.collided);
        EXPECT_EQ(r.collidedEdges, c.collided.size());
        EXPECT_EQ(mesh.collidedEdgeCount, c.shownCount) << "collided edges minus one";
    }
}

// Where parts meet, a vertex of one repeats a corner of another (same position, another
// number) or lies on its face: the edges ending there touch the face without passing through
// it. F = (0, 1, 2) lies in z = 0; the probe edge 3-4 belongs to G = (3, 4, 0), which shares
// vertex 0 with F so that none of the other edges can reach F and no edge of F crosses G.
TEST(CollidedEdges, AnEdgeThatOnlyTouchesAFacePassesNotThroughIt)
{
    struct Case {
        const char* name;
        Vertex p, q;  // vertices 3 and 4
        bool collided;
    };
    const Case cases[] = {
        {"ends at a copy of corner 1", {-0.5f, -0.5f, -0.5f}, {1, -1, 0}, false},
        {"ends within the tolerance of corner 1",
         {0.5f, -0.5f, -0.5f},
         {0.99996f, -0.99998f, 0.00003f},
         false},
        // A seam of a mirrored model: the halves overlap by a hair, so a vertex of one half
        // lies on the border of the other's face, 0.0003 from its corner.
        {"ends on the face's border near a corner", {-0.5f, -0.5f, -0.5f}, {0.9997f, -1, 0}, false},
        {"ends inside the face", {0.3f, 0.2f, -0.5f}, {0.1f, 0.1f, 0}, false},
        // Which end touches must not matter: the end of smaller number is the origin.
        {"starts inside the face", {0.1f, 0.1f, 0}, {0.3f, 0.2f, 0.5f}, false},
        {"lies in the face's plane, across it",
         {-0.3f, 0, 0.00005f},
         {0.3f, 0.1f, -0.00005f},
         false},
        {"passes through corner 1", {1, -1, -0.5f}, {1, -1, 0.5f}, false},
        {"pierces the face", {0, 0, -0.5f}, {0.2f, 0.1f, 0.5f}, true},
        // As near to a corner as the seam above, but through the face: the corner rule must
        // not swallow it.
        {"pierces 0.0003 from corner 1",
         {0.9997f, -0.9999f, -0.5f},
         {0.9997f, -0.9999f, 0.5f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        m.vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, c.p, c.q};
        m.faces = {{0, 1, 2}, {3, 4, 0}};
        Mesh mesh;
        InstallWithEdges(mesh, m);
        RecordingProgress progress;
        const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kMark, progress);
        std::vector<Edge> marked;
        for (uint32_t e = 0; e < mesh.edgeCount; ++e)
            if (TestBit(mesh.collidedEdgeBits.data(), e))
                marked.push_back(mesh.edges[e]);
        const std::vector<Edge> expected =
            c.collided ? std::vector<Edge>{{3, 4}} : std::vector<Edge>{};
        EXPECT_EQ(marked, expected);
        EXPECT_EQ(r.collidedEdges, marked.size());
    }
}

// Whether the segment p-q passes through the triangle, decided by orientations in double
// (differences of floats are exact there) rather than by the barycentric test in floats:
// the ends lie on opposite sides of the plane, each more than kSegmentEpsilon from it, the
// line crosses strictly inside the three sides, and not within kSegmentEpsilon of a corner.
bool PiercesByOrientation(Vec3 p, Vec3 q, Vec3 a, Vec3 b, Vec3 c)
{
    struct D {
        double x, y, z;
    };
    auto d = [](Vec3 v) { return D{v.x, v.y, v.z}; };
    auto sub = [](D u, D v) { return D{u.x - v.x, u.y - v.y, u.z - v.z}; };
    auto cross = [](D u, D v) {
        return D{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    };
    auto dot = [](D u, D v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    auto orient = [&](D o, D u, D v, D w) { return dot(cross(sub(u, o), sub(v, o)), sub(w, o)); };
    const D P = d(p), Q = d(q), A = d(a), B = d(b), C = d(c);
    const D n = cross(sub(B, A), sub(C, A));
    const double limit = double(kSegmentEpsilon) * std::sqrt(dot(n, n));
    const double sp = dot(sub(P, A), n), sq = dot(sub(Q, A), n);
    if (!((sp > limit && sq < -limit) || (sp < -limit && sq > limit)))
        return false;
    const double o1 = orient(P, Q, A, B), o2 = orient(P, Q, B, C), o3 = orient(P, Q, C, A);
    if (!((o1 > 0 && o2 > 0 && o3 > 0) || (o1 < 0 && o2 < 0 && o3 < 0)))
        return false;
    const double s = sp / (sp - sq);
    const D x{P.x + (Q.x - P.x) * s, P.y + (Q.y - P.y) * s, P.z + (Q.z - P.z) * s};
    for (D corner : {A, B, C}) {
        const D v = sub(x, corner);
        if (dot(v, v) <= double(kSegmentEpsilon) * kSegmentEpsilon)
            return false;
    }
    return true;
}

// Every edge against every face that shares no end vertex: one flag per edge.
std::vector<bool> PiercingEdgesByBruteForce(const Mesh& mesh)
{
    const Vertex* p = mesh.vertices.data();
    std::vector<bool> pierces(mesh.edgeCount, false);
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const Edge edge = mesh.edges[e];
        for (uint32_t f = 0; f < mesh.faceCount && !pierces[e]; ++f) {
            const Face c = mesh.faces[f];
            if (c.a == edge.a || c.b == edge.a || c.c == edge.a || c.a == edge.b || c.b == edge.b ||
                c.c == edge.b)
                continue;
            pierces[e] = PiercesByOrientation(p[edge.a], p[edge.b], p[c.a], p[c.b], p[c.c]);
        }
    }
    return pierces;
}

// Real files whose parts meet: test1_multi.asc repeats every shared corner (its faces touch
// only there), jeep1.3ds is a mirrored model whose halves overlap by a hair along the seam,
// and some of its parts really pass through others. Loaded as the program loads them.
TEST(CollidedEdges, OnRealFilesOnlyEdgesThroughAFaceAreMarked)
{
    struct Case {
        const char* file;
        uint32_t piercing;
    };
    const Case cases[] = {{"asc/test1_multi.asc", 0}, {"3ds/jeep1.3ds", 672}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Mesh mesh;
        NullProgress progress;
        const std::string path = std::string(VESKARO_DATA_DIR) + "/meshes/" + c.file;
        ASSERT_TRUE(LoadObjectFile(mesh, path, progress).Ok());
        const std::vector<bool> expected = PiercingEdgesByBruteForce(mesh);
        EXPECT_EQ(uint32_t(std::count(expected.begin(), expected.end(), true)), c.piercing);

        const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kMark, progress);
        EXPECT_EQ(r.collidedEdges, c.piercing);
        EXPECT_EQ(mesh.collidedEdgeCount, c.piercing == 0 ? 0 : c.piercing - 1);
        for (uint32_t e = 0; e < mesh.edgeCount; ++e)
            EXPECT_EQ(TestBit(mesh.collidedEdgeBits.data(), e), expected[e]) << "edge " << e;
    }
}

// "smooth inside edges" used to pull apart the seams of jeep1.3ds: every vertex lying on a
// face of the other half counted as having gone through it. Only the ends of edges that
// pass through a face may move now.
TEST(CollidedEdges, SmoothingMovesOnlyEndsOfEdgesThroughAFace)
{
    Mesh mesh;
    NullProgress progress;
    ASSERT_TRUE(
        LoadObjectFile(mesh, std::string(VESKARO_DATA_DIR) + "/meshes/3ds/jeep1.3ds", progress)
            .Ok());
    const std::vector<bool> pierces = PiercingEdgesByBruteForce(mesh);
    std::vector<bool> mayMove(mesh.vertexCount, false);
    for (uint32_t e = 0; e < mesh.edgeCount; ++e)
        if (pierces[e])
            mayMove[mesh.edges[e].a] = mayMove[mesh.edges[e].b] = true;
    const std::vector<Vertex> before(mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount);

    const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kSmoothBehind, progress);
    EXPECT_GT(r.movedVertices, 0u);
    uint32_t moved = 0;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        if (Near(mesh.vertices[v], before[v], 0.0f))
            continue;
        ++moved;
        EXPECT_TRUE(mayMove[v]) << "vertex " << v << " only touches a face";
    }
    EXPECT_EQ(moved, r.movedVertices);
}

TEST(CollidedEdges, OverlappingCubesPierceEachOther)
{
    MeshData m = Cube(0.0f), b = Cube(0.0f);
    for (Vertex& v : b.vertices)
        v = v + Vec3{0.5f, 0.3f, 0.4f};
    for (Face f : b.faces)
        m.faces.push_back({f.a + 8, f.b + 8, f.c + 8});
    m.vertices.insert(m.vertices.end(), b.vertices.begin(), b.vertices.end());
    Mesh mesh;
    InstallWithEdges(mesh, m);
    std::vector<uint32_t> hits(mesh.edgeCount);
    ASSERT_GT(FindFirstHits(hits.data(), mesh), 0u);
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        if (hits[e] == kNoHit)
            continue;
        SCOPED_TRACE(e);
        // An edge of one cube always pierces a face of the other.
        EXPECT_NE(mesh.edges[e].a < 8, hits[e] < 12);
    }
}

// Random soups of small triangles, every eighth a large one, half of them sharing a corner
// with the face before, some on a lattice of hundredths so that faces tie in the sweep's key
// and edges graze faces: the grid search must find exactly the sweep's first hit for every
// edge, with any number of workers.
TEST(CollidedEdges, GridSearchFindsTheSweepsFirstHits)
{
    struct Case {
        uint32_t seed, faceCount;
        float spread;  // how far the corners of a small face lie from its first one
        bool lattice;  // coordinates rounded to hundredths
    };
    const Case cases[] = {
        {1, 80, 0.5f, false},   {2, 400, 0.2f, false},  {3, 600, 0.15f, true},
        {4, 2000, 0.1f, false}, {5, 3000, 0.08f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random random;
        random.state = 4750 + c.seed;
        auto unit = [&] { return float(RandomRange(random, 0, 20001)) / 10000.0f - 1.0f; };
        MeshData m;
        auto add = [&](Vec3 p) {
            if (c.lattice)
                p = {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100,
                     std::round(p.z * 100) / 100};
            m.vertices.push_back(p);
            return uint32_t(m.vertices.size() - 1);
        };
        for (uint32_t f = 0; f < c.faceCount; ++f) {
            const bool share = f > 0 && RandomRange(random, 0, 2) == 0;
            const uint32_t a = share ? m.faces.back().b : add({unit(), unit(), unit()});
            const float spread = f % 8 == 0 ? 1.0f : c.spread;
            const Vec3 pa = m.vertices[a];
            const uint32_t b = add(pa + Vec3{unit(), unit(), unit()} * spread);
            const uint32_t d = add(pa + Vec3{unit(), unit(), unit()} * spread);
            m.faces.push_back({a, b, d});
        }
        Mesh mesh;
        InstallWithEdges(mesh, m);
        std::vector<uint32_t> sweep(mesh.edgeCount), grid(mesh.edgeCount);
        const uint32_t sweepHits = FindFirstHitsBySweep(sweep.data(), mesh);
        EXPECT_GT(sweepHits, 0u);
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(threads);
            std::fill(grid.begin(), grid.end(), 12345u);
            EXPECT_EQ(FindFirstHits(grid.data(), mesh, threads), sweepHits);
            EXPECT_EQ(grid, sweep);
        }
    }
}

TEST(CollidedEdges, SmoothingMovesTheChosenEndJustPastTheFace)
{
    const float k = kSmoothOffset;
    struct Case {
        const char* name;
        CollisionMode mode;
        uint32_t vertex;
        Vec3 expected;
    };
    const Case cases[] = {
        // The end below F (on its back side) went through: it moves just behind F.
        {"behind", CollisionMode::kSmoothBehind, 3, {0, 0, -k}},
        // Both ends equally open: the end w (4) moves to the nearer side of the hit point.
        {"openness", CollisionMode::kSmoothOpenness, 4, {0, 0, k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        const MeshData data = PiercedTriangle({}, {{3, 4, 0}});
        InstallWithEdges(mesh, data);
        RecordingProgress progress;
        const CollisionResult r = CollidedEdgePass(mesh, c.mode, progress);
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Smooth inside edges.."});
        EXPECT_EQ(r.movedVertices, 1u);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            EXPECT_TRUE(Near(mesh.vertices[v], v == c.vertex ? c.expected : data.vertices[v]))
                << "vertex " << v;
    }
}

TEST(CollidedEdges, Smoothing2LeavesAnEdgeWhoseEndsAreBothOpen)
{
    // Flat hexagonal fans around both ends of the piercing edge 3-4 (in the planes z = -0.5
    // and z = 0.5, clear of F): six corners of 60 degrees give each end an openness of about
    // 5.2, above the threshold, so the second variant keeps both; the first still moves 3.
    std::vector<Vertex> rims;
    std::vector<Face> faces{{3, 4, 0}};
    for (uint32_t centre : {3u, 4u}) {
        const uint32_t first = 5 + uint32_t(rims.size());
        for (int i = 0; i < 6; ++i) {
            const float a = float(i) * 1.0471976f;
            rims.push_back({0.1f * std::cos(a), 0.1f * std::sin(a), centre == 3 ? -0.5f : 0.5f});
            faces.push_back({centre, first + i, first + (i + 1) % 6});
        }
    }
    for (auto [mode, moved] : {std::pair{CollisionMode::kSmoothOpenness, 0u},
                               std::pair{CollisionMode::kSmoothBehind, 1u}}) {
        SCOPED_TRACE(int(mode));
        Mesh mesh;
        InstallWithEdges(mesh, PiercedTriangle(rims, faces));
        RecordingProgress progress;
        const CollisionResult r = CollidedEdgePass(mesh, mode, progress);
        EXPECT_EQ(r.collidedEdges, 1u);
        EXPECT_EQ(r.movedVertices, moved);
    }
}

TEST(CollidedEdges, WhenEdgesMoveOneVertexTheLastEdgeInOrderWins)
{
    // Edges 3-5 and 3-6 both pierce F and both move vertex 3 (below F, behind it). The move
    // of 3-6, the later edge, stays: the result does not depend on which worker ran last.
    Mesh mesh;
    InstallWithEdges(mesh, PiercedTriangle({{0.2f, 0, 0.5f}, {-0.2f, 0, 0.5f}}, {{3, 5, 6}}));
    RecordingProgress progress;
    const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kSmoothBehind, progress);
    EXPECT_EQ(r.collidedEdges, 2u);
    EXPECT_EQ(r.movedVertices, 1u);
    const Vec3 d = Unit(Vec3{-0.2f, 0, 1});
    EXPECT_TRUE(Near(mesh.vertices[3], Vec3{-0.1f, 0, 0} - d * kSmoothOffset));
}

TEST(CollidedEdges, SplittingReplacesEachPiercedFaceOnceKeepingItsWinding)
{
    struct Case {
        const char* name;
        MeshData mesh;
        uint32_t collided;
    };
    const Case cases[] = {
        {"one edge", PiercedTriangle({}, {{3, 4, 0}}), 1},
        // Two edges pierce F: the first in edge order (3-4, through the origin) splits it.
        {"two edges, one split", PiercedTriangle({{0.2f, 0, 0.5f}}, {{3, 4, 5}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        InstallWithEdges(mesh, c.mesh);
        mesh.collidedEdgeBits.Reset(1);
        const uint32_t vertices = mesh.vertexCount, faces = mesh.faceCount;
        RecordingProgress progress;
        const CollisionResult r = CollidedEdgePass(mesh, CollisionMode::kSplitPierced, progress);
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Collided edges detecting.."});
        EXPECT_EQ(r.collidedEdges, c.collided);
        ASSERT_EQ(r.splitFaces, 1u);
        ASSERT_EQ(mesh.vertexCount, vertices + 1);
        ASSERT_EQ(mesh.faceCount, faces + 3);
        EXPECT_TRUE(mesh.collidedEdgeBits.empty());
        EXPECT_TRUE(Near(mesh.vertices[vertices], Vec3{0, 0, 0}));
        EXPECT_EQ(mesh.faces[0], kDeletedFace);
        for (uint32_t f = faces; f < mesh.faceCount; ++f) {
            const Face n = mesh.faces[f];
            const Vec3 normal = Cross3(mesh.vertices[n.b] - mesh.vertices[n.a],
                                       mesh.vertices[n.c] - mesh.vertices[n.a]);
            EXPECT_GT(normal.z, 0.0f) << "face " << f << " keeps F's winding";
            EXPECT_TRUE(n.a == vertices || n.b == vertices || n.c == vertices);
        }
    }
}

TEST(CollidedEdges, EmptyAndBrokenInputChangeNothing)
{
    RecordingProgress progress;
    for (CollisionMode mode : {CollisionMode::kMark, CollisionMode::kSmoothBehind,
                               CollisionMode::kSmoothOpenness, CollisionMode::kSplitPierced}) {
        SCOPED_TRACE(int(mode));
        Mesh empty;
        EXPECT_EQ(CollidedEdgePass(empty, mode, progress).collidedEdges, 0u);
        EXPECT_EQ(empty.faceCount, 0u);

        // One face; an edge with an index past the vertices, a deleted face and an edge of
        // zero length are ignored.
        Mesh mesh;
        InstallWithEdges(
            mesh, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, -1}}, {{0, 1, 2}, kDeletedFace}});
        mesh.edges.Reset(5);
        mesh.edges[3] = {3, 99};
        mesh.edges[4] = {3, 3};
        mesh.edgeCount = 5;
        mesh.edges[0] = {0, 1}, mesh.edges[1] = {1, 2}, mesh.edges[2] = {0, 2};
        const CollisionResult r = CollidedEdgePass(mesh, mode, progress);
        EXPECT_EQ(r.collidedEdges, 0u);
        EXPECT_EQ(mesh.faceCount, 2u);
        EXPECT_TRUE(Near(mesh.vertices[3], Vec3{0.2f, 0.2f, -1}));
    }
}

}  // namespace
