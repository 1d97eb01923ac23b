/*
 * Checks cleaning up, rebuilding, joining and replacing a mesh by running each operation on small
 * closed solids and comparing the resulting counts, faces and coordinates. Each test owns its
 * Mesh, so none depends on another having run. The refresh and join tests call RebuildMeshData
 * first, because they need an object whose chunks are numbered and whose coordinates are already
 * fitted. The expected counts follow from the solids: a cube has 8 vertices and 12 triangles, and
 * as two triangles share each edge, 12 * 3 / 2 = 18 edges.
 */
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh_fixtures.h"

TEST(RemoveDeletedFaces, DropsMarkedDegenerateAndOutOfRangeFacesKeepingOrder)
{
    Mesh mesh;
    MeshData data = Cube();
    data.faces[1] = kDeletedFace;
    data.faces[3] = {kDeletedIndex, 2, 3};  // a deleted face whose other corners are valid
    data.faces[5] = {4, 4, 1};              // two equal corners
    // The cube's indices run from 0 to 7, so 8 is the smallest one out of range and catches a
    // bound that is off by one.
    data.faces[7] = {0, 1, 8};              // a corner past the last vertex
    Install(mesh, data);
    RemoveDeletedFaces(mesh);
    const std::vector<Face> expected{data.faces[0], data.faces[2], data.faces[4],  data.faces[6],
                                     data.faces[8], data.faces[9], data.faces[10], data.faces[11]};
    EXPECT_EQ(FacesOf(mesh), expected);
}

TEST(RebuildMeshData, RunsEveryStepInOrderAndFitsTheUnitBox)
{
    Mesh mesh;
    MeshData data = Cube();
    for (Vertex& v : data.vertices)
        v = {v.x * 10 + 5, v.y * 4, v.z * 2 - 7};
    // It gets index 8, which no cube face uses. If it were counted, x would span 5 to 100 or more
    // and the cube would fill only a corner of the box.
    data.vertices.push_back({100, 100, 100});  // unused: must not count in the box
    Install(mesh, data);
    RecordingProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    EXPECT_EQ(mesh.vertexCount, 8u);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_EQ(mesh.edgeCount, 18u);
    EXPECT_EQ(mesh.chunkCount, 1u);
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        lo = std::min(lo, mesh.vertices[v].x);
        hi = std::max(hi, mesh.vertices[v].x);
        // One scale serves all axes: x spans 10 and is fitted to 2, a factor of 0.2, so y,
        // spanning 4, ends within 0.4 of the centre.
        EXPECT_LE(std::fabs(mesh.vertices[v].y), 0.4f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    // Compared as a whole list, so a missing, repeated or reordered step fails.
    const std::vector<std::string> expected{
        "Remove unused vertices..", "Calculating normals ..", "Chunks detecting - first stage..",
        "Chunks detecting - second stage..", "Calculating edges .."};
    EXPECT_EQ(progress.texts, expected);
    // The planar mapping puts the unit box around the texture's centre.
    EXPECT_FLOAT_EQ(mesh.texCoords[0].u, mesh.vertices[0].x * 127.5f + 256.0f);
}

TEST(RefreshMeshData, CopesWithFacesARepairJustMarkedDeleted)
{
    Mesh mesh;
    NullProgress progress;
    MeshData data = TwoCubes();
    Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    // faceChunk comes from the rebuild above and still matches, since faces are overwritten in
    // place and not moved. Chunk numbers start at 1.
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        if (mesh.faceChunk[f] == 1)
            mesh.faces[f] = kDeletedFace;  // the whole first cube
    RefreshMeshData(mesh, progress);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_EQ(mesh.vertexCount, 8u);
    EXPECT_EQ(mesh.chunkCount, 1u);
    EXPECT_EQ(mesh.edgeCount, 18u);
    // A vertex left without faces would have a zero sum and no unit normal, so this also shows
    // that the deleted cube's vertices went first.
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        EXPECT_NEAR(Dot3(mesh.vertexNormals[v], mesh.vertexNormals[v]), 1.0f, 1e-5f);
}

TEST(RebuildMeshData, EmptyAndFullyDeletedObjectsStayConsistent)
{
    Mesh mesh;
    MeshData data = Tetrahedron();
    // With no face left, every vertex is unused too, so the later steps must cope with zero
    // elements.
    for (Face& f : data.faces)
        f = kDeletedFace;
    Install(mesh, data);
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.edgeCount, 0u);
    EXPECT_EQ(mesh.chunkCount, 0u);
}

TEST(JoinMesh, AppendsShiftsAndFitsOnlyTheAddedPart)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, Cube());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    const std::vector<Face> before = FacesOf(mesh);
    const Vertex firstBefore = mesh.vertices[0];

    const MeshData added = Tetrahedron();
    // The reader fills only the added part and numbers its corners from 0, as if that part stood
    // alone.
    auto reader = [&](std::span<Vertex> v, std::span<Face> f) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = added.vertices[i] * 50.0f;  // far larger: only the added part is fitted
        std::copy(added.faces.begin(), added.faces.end(), f.begin());
        return true;
    };
    ASSERT_TRUE(JoinMesh(mesh, 4, 4, reader));
    EXPECT_EQ(mesh.vertexCount, 12u);
    EXPECT_EQ(mesh.faceCount, 16u);
    EXPECT_EQ(mesh.joinedVertexCount, 4u);
    EXPECT_EQ(mesh.joinedFaceCount, 4u);
    // The first added face follows the cube's 12, and its corners 0, 2, 1 are shifted by the
    // cube's 8 vertices.
    EXPECT_EQ(mesh.faces[12], (Face{8, 10, 9}));
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, firstBefore.x);
    for (uint32_t v = 8; v < 12; ++v)
        EXPECT_LE(std::fabs(mesh.vertices[v].x), 1.0f);

    // A reader that fails, or one that writes an index outside the added part, leaves the
    // object exactly as it was.
    const std::vector<Face> joined = FacesOf(mesh);
    EXPECT_FALSE(JoinMesh(mesh, 3, 1, [](std::span<Vertex>, std::span<Face>) { return false; }));
    // Three added vertices allow indices 0 to 2, so 3 is refused although the reader reports
    // success.
    EXPECT_FALSE(JoinMesh(mesh, 3, 1, [](std::span<Vertex>, std::span<Face> f) {
        f[0] = {0, 1, 3};
        return true;
    }));
    EXPECT_EQ(FacesOf(mesh), joined);
    EXPECT_EQ(mesh.vertexCount, 12u);
    (void)before;
}

TEST(ReplaceMesh, DiscardsTheAnalysesOfTheOldObject)
{
    Mesh mesh;
    NullProgress progress;
    // Leftovers set by hand, so the checks below cannot pass merely on a new Mesh's initial
    // values.
    mesh.insideVertexBits.Reset(4);
    mesh.insideVertexCount = 3;
    mesh.collidedEdgeBits.Reset(4);
    mesh.currentChunk = 2;
    const MeshData cube = Cube();
    ReplaceMesh(mesh, cube.vertices, cube.faces, progress);
    EXPECT_TRUE(mesh.insideVertexBits.empty());
    EXPECT_TRUE(mesh.collidedEdgeBits.empty());
    EXPECT_EQ(mesh.insideVertexCount, 0u);
    EXPECT_EQ(mesh.currentChunk, -1);
    EXPECT_EQ(mesh.faceCount, 12u);
}
