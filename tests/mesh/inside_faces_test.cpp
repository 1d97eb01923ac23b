#include "mesh/chunks.h"
#include "mesh/inside_faces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/bits.h"
#include "inside_fixtures.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

namespace {

void Build(Mesh& mesh, const MeshData& data)
{
    NullProgress progress;
    ReplaceMesh(mesh, data.vertices, data.faces, progress);
}

// Marks the vertices for which seen(v) holds as seen from outside, the others inside.
template <class Seen>
void MarkSeen(Mesh& mesh, Seen&& seen)
{
    mesh.insideVertexBits.Reset(BitArrayBytes(mesh.vertexCount) + 30, BlockFill::kZero);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        if (seen(v))
            SetBit(mesh.insideVertexBits.data(), v);
}

uint32_t EdgeIndex(const Mesh& mesh, uint32_t p, uint32_t q)
{
    for (uint32_t e = 0; e < mesh.edgeCount; ++e)
        if (mesh.edges[e] == Edge{std::min(p, q), std::max(p, q)})
            return e;
    ADD_FAILURE() << "no edge " << p << "-" << q;
    return 0;
}

bool HasCorner(const Face& f, uint32_t v) { return f.a == v || f.b == v || f.c == v; }

}  // namespace

TEST(InsideMarks, RemoveInnerTrianglesDropsTheFacesWithThreeInsideCorners)
{
    Mesh mesh;
    Build(mesh, CubeInCube());
    ASSERT_EQ(mesh.vertexCount, 16u);
    MarkSeen(mesh, [](uint32_t v) { return v < 8; });
    // One inner corner marked seen: its three faces have a seen corner and stay.
    SetBit(mesh.insideVertexBits.data(), 8);
    EXPECT_EQ(RemoveInnerTriangles(mesh), 9u);
    ASSERT_EQ(mesh.faceCount, 15u);
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        EXPECT_TRUE(FaceHasCornerBeyond(mesh, mesh.faces[f], 0.5f) || HasCorner(mesh.faces[f], 8));
}

TEST(InsideMarks, DeleteOuterFacesOfChunkCountsTheFaceNumberedZeroInTheLastChunk)
{
    // Outer cube: chunk 1. Inner cube: chunk 2, one of its faces numbered 0. Every vertex
    // seen, so every face of the chosen chunk goes; picking the face numbered 0 picks
    // chunk 2. Leaving that face out would leave one face of the inner cube behind.
    struct Case {
        const char* name;
        uint32_t picked;
        bool outerRemains;
    };
    const Case cases[] = {
        {"outer cube", 1, false},
        {"inner cube", 2, true},
        {"the face numbered 0", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        Build(mesh, CubeInCube());
        ASSERT_EQ(mesh.chunkCount, 2u);
        MarkSeen(mesh, [](uint32_t) { return true; });
        EXPECT_EQ(DeleteOuterFacesOfChunk(mesh, ChunkOfPick(c.picked, mesh.chunkCount)), 12u);
        ASSERT_EQ(mesh.faceCount, 12u);
        for (uint32_t f = 0; f < mesh.faceCount; ++f)
            EXPECT_EQ(FaceHasCornerBeyond(mesh, mesh.faces[f], 0.5f), c.outerRemains);
    }
    // A face with one corner inside stays.
    Mesh mesh;
    Build(mesh, CubeInCube());
    MarkSeen(mesh, [](uint32_t v) { return v != 0; });
    EXPECT_EQ(DeleteOuterFacesOfChunk(mesh, 1), 12u - 3u);
}

TEST(InsideMarks, RemoveInsideTrianglesKeepsEveryFaceWithACollidedEdge)
{
    // Corner 0 of the cube is inside; its faces are (0 2 1), (0 1 4) and (0 4 2). The
    // collided edge keeps the two faces that share it, whichever of them comes first at
    // vertex 0; the third goes. Faces away from corner 0 stay.
    struct Case {
        uint32_t p, q;
    };
    for (const Case c : {Case{0, 2}, Case{0, 1}, Case{0, 4}}) {
        SCOPED_TRACE(testing::Message() << "collided " << c.p << "-" << c.q);
        Mesh mesh;
        Build(mesh, Cube());
        MarkSeen(mesh, [](uint32_t v) { return v != 0; });
        mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount) + 8, BlockFill::kZero);
        SetBit(mesh.collidedEdgeBits.data(), EdgeIndex(mesh, c.p, c.q));
        EXPECT_EQ(RemoveInsideTriangles(mesh), 1u);
        ASSERT_EQ(mesh.faceCount, 11u);
        int atZero = 0;
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            const Face face = mesh.faces[f];
            if (HasCorner(face, 0)) {
                ++atZero;
                EXPECT_TRUE(HasCorner(face, c.p) && HasCorner(face, c.q));
            }
        }
        EXPECT_EQ(atZero, 2);
    }
}

TEST(InsideMarks, RemoveInsideTrianglesFindsEdgesInEveryChunksSlice)
{
    // Two chunks: each chunk's edges are looked up in its own slice of the table (and the
    // face numbered 0 in slice 0). With every edge collided nothing goes; with none, the
    // inner cube goes.
    for (const bool collided : {true, false}) {
        SCOPED_TRACE(collided ? "all collided" : "none collided");
        Mesh mesh;
        Build(mesh, CubeInCube());
        MarkSeen(mesh, [](uint32_t v) { return v < 8; });
        mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount) + 8,
                                    collided ? BlockFill::kOnes : BlockFill::kZero);
        EXPECT_EQ(RemoveInsideTriangles(mesh), collided ? 0u : 12u);
        EXPECT_EQ(mesh.faceCount, collided ? 24u : 12u);
    }
}

TEST(InsideMarks, MarksOfAnotherObjectAreNotRead)
{
    // Marks sized for fewer vertices or edges than the object has now (left over from
    // before a change) change nothing.
    Mesh mesh;
    Build(mesh, CubeInCube());
    mesh.insideVertexBits.Reset(1, BlockFill::kZero);  // 8 bits for 16 vertices
    mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount) + 8, BlockFill::kZero);
    EXPECT_FALSE(InsideMarksFit(mesh));
    EXPECT_EQ(RemoveInnerTriangles(mesh), 0u);
    EXPECT_EQ(RemoveInsideTriangles(mesh), 0u);
    EXPECT_EQ(DeleteOuterFacesOfChunk(mesh, 1), 0u);

    MarkSeen(mesh, [](uint32_t v) { return v < 8; });
    mesh.collidedEdgeBits.Reset(1, BlockFill::kZero);
    EXPECT_FALSE(CollidedMarksFit(mesh));
    EXPECT_EQ(RemoveInsideTriangles(mesh), 0u);
    mesh.collidedEdgeBits.Release();
    EXPECT_EQ(RemoveInsideTriangles(mesh), 0u);
    EXPECT_EQ(mesh.faceCount, 24u);
}

TEST(CropFaces, KeepsTheFacesWithEveryCornerInTheHalfOpenArea)
{
    // The cube's screen positions: x, y = 100 * (object x, y) + 200, so x and y are 100
    // or 300.
    struct Case {
        const char* name;
        float area[4];
        uint32_t kept;
    };
    const Case cases[] = {
        {"whole object", {50, 50, 350, 350}, 12},
        {"corners given the other way round", {350, 350, 50, 50}, 12},
        {"right edge on the area's end is outside", {50, 50, 300, 350}, 2},
        {"no vertex inside", {0, 0, 10, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        Build(mesh, Cube());
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            mesh.screenVertices[v] = {100 * mesh.vertices[v].x + 200,
                                      100 * mesh.vertices[v].y + 200, 0};
        EXPECT_EQ(CropFaces(mesh, c.area), 12u - c.kept);
        EXPECT_EQ(mesh.faceCount, c.kept);
    }
}

TEST(KeepFlaggedFaces, KeepsTheFlaggedInOrderAndNeverEmptiesTheObject)
{
    Mesh mesh;
    Build(mesh, Cube());
    const std::vector<Face> before = FacesOf(mesh);
    const uint8_t none[12] = {};
    EXPECT_EQ(KeepFlaggedFaces(mesh, none), 0u);
    EXPECT_EQ(FacesOf(mesh), before);
    const uint8_t some[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(KeepFlaggedFaces(mesh, some), 9u);
    EXPECT_EQ(FacesOf(mesh), (std::vector<Face>{before[1], before[4], before[11]}));
}
