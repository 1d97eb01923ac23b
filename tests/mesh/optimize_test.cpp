#include "mesh/optimize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/rebuild.h"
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

// One triangle per border corner of a square hole; corner 0 of the cube keeps only two
// faces once the side is gone, and a vertex with two faces is left alone.
TEST(OptimizeMesh, FillHolesAddsOneTrianglePerCornerOfASquareHole)
{
    MeshData cube = Cube();
    cube.faces.erase(cube.faces.begin(), cube.faces.begin() + 2);  // the z = 0 side
    Mesh mesh = Loaded(cube);
    EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, false, 0).addedFaces, 3u);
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
    MeshData two = Without(Octahedron(), 7);
    MeshData second = Without(Octahedron(), 7);
    for (Vertex& v : second.vertices)
        v.x += 3;
    for (Face f : second.faces)
        two.faces.push_back({f.a + 6, f.b + 6, f.c + 6});
    two.vertices.insert(two.vertices.end(), second.vertices.begin(), second.vertices.end());
    for (uint32_t chunk : {1u, 2u}) {
        SCOPED_TRACE(chunk);
        Mesh mesh = Loaded(two);
        ASSERT_EQ(mesh.chunkCount, 2u);
        EXPECT_EQ(OptimizeMesh(mesh, OptimizationKind::kFillHoles, true, chunk).addedFaces, 1u);
        Rebuild(mesh);
        EXPECT_EQ(CheckTopology(mesh).borderEdges, 3u);
    }
}
