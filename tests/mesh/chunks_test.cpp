#include "mesh/chunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/edges.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh/vertex_cleanup.h"
#include "mesh_fixtures.h"

namespace {
ChunkDetection Detect(Mesh& mesh)
{
    NullProgress progress;
    return DetectChunks(mesh, ChunkWork::kLabel, progress);
}
}  // namespace

TEST(DetectChunks, NumbersChunksByLowestFaceAndLeavesTheLastFaceReachedAtZero)
{
    Mesh mesh;
    Install(mesh, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}});
    ChunkDetection one = Detect(mesh);
    EXPECT_EQ(one.chunkCount, 1u);
    EXPECT_EQ(one.faceChunk[0], 0u);

    // Two triangles that share only one vertex are one chunk.
    Install(mesh,
            {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}});
    EXPECT_EQ(Detect(mesh).chunkCount, 1u);

    Install(mesh, TwoCubes());
    ChunkDetection two = Detect(mesh);
    ASSERT_EQ(two.chunkCount, 2u);
    int first = 0, second = 0, zero = 0;
    for (uint32_t f = 0; f < 12; ++f)
        first += two.faceChunk[f] == 1;
    for (uint32_t f = 12; f < 24; ++f) {
        second += two.faceChunk[f] == 2;
        zero += two.faceChunk[f] == 0;
    }
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 11);
    EXPECT_EQ(zero, 1);
}

TEST(SortFacesByChunk, TheTableAlwaysDescribesTheCurrentObject)
{
    // A two-cube object, then a one-cube object in the same mesh: the one-chunk object
    // gets its own table (chunk 0 holds the one face numbered 0, chunk 1 the other 11), not
    // the two-cube object's, which claimed 12 faces for chunk 1.
    Mesh mesh;
    NullProgress progress;
    ReplaceMesh(mesh, TwoCubes().vertices, TwoCubes().faces, progress);
    ASSERT_EQ(mesh.chunkCount, 2u);
    ReplaceMesh(mesh, Cube().vertices, Cube().faces, progress);
    ASSERT_EQ(mesh.chunkCount, 1u);
    ASSERT_GE(mesh.chunkTable.size(), 2u);
    EXPECT_EQ(mesh.chunkTable[0].faceCount, 1u);
    EXPECT_EQ(mesh.chunkTable[1].faceCount, 11u);
    for (uint32_t k = 0; k <= 1; ++k) {
        const ChunkRecord& r = mesh.chunkTable[k];
        for (uint32_t f = r.firstFace; f < r.firstFace + r.faceCount; ++f)
            EXPECT_EQ(mesh.faceChunk[f], k) << "face " << f;
    }
    EXPECT_EQ(mesh.largestChunkFaces, 12u) << "one chunk is the whole object";
}

TEST(DetectChunks, KeepsDistinctLabelsPastSixteenBits)
{
    // A soup of 70,000 separate triangles: with 16-bit labels chunk 65,537 would wrap to 1
    // and the sort would merge unrelated triangles into one chunk.
    const uint32_t n = 70000;
    MeshData soup;
    for (uint32_t i = 0; i < n; ++i) {
        const float x = float(i);
        soup.vertices.insert(soup.vertices.end(), {{x, 0, 0}, {x + 0.5f, 0, 0}, {x, 0.5f, 0}});
        soup.faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    Mesh mesh;
    Install(mesh, soup);
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    ASSERT_EQ(mesh.chunkCount, n);
    // Faces sorted by chunk: the single face at 0 first, then 1 .. n - 1 in order; the last
    // chunk was the single face reached last, so number n has no face.
    for (uint32_t f = 1; f < n; ++f)
        ASSERT_EQ(mesh.faceChunk[f], f) << f;
    EXPECT_EQ(mesh.chunkTable[n - 1].firstFace, n - 1);
    EXPECT_EQ(mesh.edgeCount, 3 * n);
}

TEST(ChunkOperations, DeleteFlipAndSortChunks)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, TwoCubes());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    ASSERT_EQ(mesh.chunkCount, 2u);

    // Flipping twice restores the corner order.
    const std::vector<Face> before = FacesOf(mesh);
    FlipChunk(mesh, 1);
    EXPECT_NE(FacesOf(mesh), before);
    FlipChunk(mesh, 1);
    EXPECT_EQ(FacesOf(mesh), before);

    // "sort chunks": each chunk owns one vertex range, the ranges follow without gaps.
    RemoveUnusedVertices(mesh, progress);
    SortFacesByChunk(mesh);
    OptimizeChunks(mesh, progress);
    BuildEdges(mesh, progress);
    uint32_t next = 0;
    for (uint32_t k = 1; k <= mesh.chunkCount; ++k) {
        const ChunkRecord& r = mesh.chunkTable[k];
        if (r.faceCount == 0)
            break;
        EXPECT_EQ(r.firstVertex, next);
        for (uint32_t f = r.firstFace; f < r.firstFace + r.faceCount; ++f)
            for (uint32_t v : {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c})
                EXPECT_TRUE(v >= r.firstVertex && v < r.firstVertex + r.vertexCount);
        next += r.vertexCount;
    }
    EXPECT_EQ(next, mesh.vertexCount);
    // The chunk-0 face keeps sharing the second cube's vertices: no crack is opened, and
    // the next detection still finds two chunks.
    EXPECT_EQ(mesh.vertexCount, 16u);
    EXPECT_EQ(mesh.chunkTable[0].firstVertex, mesh.chunkTable[2].firstVertex);
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    EXPECT_EQ(mesh.chunkCount, 2u);

    // Deleting chunk 1 removes exactly its faces.
    uint32_t labelled = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        labelled += mesh.faceChunk[f] == 1;
    const uint32_t faces = mesh.faceCount;
    DeleteChunk(mesh, 1);
    RemoveDeletedFaces(mesh);
    EXPECT_EQ(mesh.faceCount, faces - labelled);
}

TEST(ChunkOperations, MirrorCopiesTheChunkThroughTheViewCentrePlane)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, TwoCubes());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    const Vec3 centre{100, 50, 0};
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        mesh.screenVertices[v] = mesh.vertices[v] + centre;
    const uint32_t vertices = mesh.vertexCount, faces = mesh.faceCount;
    uint32_t chunkFaces = 0;
    for (uint32_t f = 0; f < faces; ++f)
        chunkFaces += mesh.faceChunk[f] == 1;

    MirrorChunk(mesh, 5, IdentityMatrix3());  // above chunkCount: nothing
    EXPECT_EQ(mesh.faceCount, faces);

    MirrorChunk(mesh, 1, IdentityMatrix3());
    ASSERT_EQ(mesh.faceCount, faces + chunkFaces);
    EXPECT_EQ(mesh.vertexCount, vertices + 8);
    const Face copy = mesh.faces[faces];
    const Face original = mesh.faces[mesh.chunkTable[1].firstFace];
    EXPECT_FLOAT_EQ(mesh.vertices[copy.a].x, -mesh.vertices[original.a].x);
    EXPECT_FLOAT_EQ(mesh.vertices[copy.a].y, mesh.vertices[original.a].y);
    EXPECT_FLOAT_EQ(mesh.vertices[copy.a].z, mesh.vertices[original.a].z);
}

// The mirror works in object space: the object itself is not touched (no trip through
// zoomed screen positions to round it), and the copy is the reflection through the
// vertical view plane, here with the view turned a quarter about y: the plane x = 0 of the
// view is the plane z = 0 of the object. Picking the last chunk copies its face
// numbered 0 too.
TEST(ChunkOperations, MirrorKeepsTheObjectExactAndCopiesTheWholeChunk)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, TwoCubes());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    const std::vector<Vertex> before(mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount);
    const uint32_t faces = mesh.faceCount;
    // A quarter turn about y, written out: the view's x is the object's z.
    const Mat3 quarter{{0, 0, -1, 0, 1, 0, 1, 0, 0}};
    MirrorChunk(mesh, mesh.chunkCount, quarter);
    ASSERT_EQ(mesh.faceCount, faces + 12);
    for (uint32_t v = 0; v < before.size(); ++v) {
        EXPECT_EQ(mesh.vertices[v].x, before[v].x);
        EXPECT_EQ(mesh.vertices[v].y, before[v].y);
        EXPECT_EQ(mesh.vertices[v].z, before[v].z);
    }
    for (uint32_t f = faces; f < mesh.faceCount; ++f) {
        const Vertex copy = mesh.vertices[mesh.faces[f].a];
        bool found = false;  // some vertex of the object is its reflection in z
        for (const Vertex& v : before)
            found |= std::fabs(v.x - copy.x) < 1e-6f && std::fabs(v.y - copy.y) < 1e-6f &&
                     std::fabs(v.z + copy.z) < 1e-6f;
        EXPECT_TRUE(found) << f;
    }
}
