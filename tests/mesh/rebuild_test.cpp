/*
 * Compares RederiveMeshData with RebuildMeshData by the arrays the two calls leave in a mesh.
 * Capture copies those arrays out as raw bytes, so a result can be kept while the mesh it came
 * from is spoiled and derived again. One test rebuilds a mesh, damages part of its derived state,
 * rederives in place and expects the earlier bytes back. The other starts two meshes from the same
 * unsorted input, runs one call on each and compares the outcomes.
 */
#include "mesh/rebuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "mesh_fixtures.h"

namespace {

// The count is in elements, not bytes, and must not exceed what the block holds. Only that many
// are copied, so anything a block holds past the live count stays out of the comparison.
template <class T>
std::vector<uint8_t> BytesOf(const Block<T>& block, size_t count)
{
    const auto* p = reinterpret_cast<const uint8_t*>(block.data());
    return {p, p + count * sizeof(T)};
}

// Everything a rebuild leaves, as bytes, for exact comparison.
struct Rebuilt {
    // Capture fills these by position, and the vectors all have one type, so a changed order here
    // must be repeated there: a mismatch would still compile.
    std::vector<uint8_t> vertices, faces, faceNormals, vertexNormals, faceChunk, chunkTable,
        chunkEdgeRanges, edges, borderBits, texCoords, texelCoords;
    uint32_t chunkCount, edgeCount, largestChunkFaces;
};

// The lengths come from the mesh's own counts, so these must be right before the call. The two
// chunk arrays are read one entry past the chunk count.
Rebuilt Capture(const Mesh& m)
{
    return {BytesOf(m.vertices, m.vertexCount),
            BytesOf(m.faces, m.faceCount),
            BytesOf(m.faceNormals, m.faceCount),
            BytesOf(m.vertexNormals, m.vertexCount),
            BytesOf(m.faceChunk, m.faceCount),
            BytesOf(m.chunkTable, m.chunkCount + 1),
            BytesOf(m.chunkEdgeRanges, m.chunkCount + 1),
            BytesOf(m.edges, m.edgeCount),
            BytesOf(m.borderEdgeBits, BitArrayBytes(m.edgeCount)),
            BytesOf(m.texCoords, m.vertexCount),
            BytesOf(m.texelCoords, m.vertexCount),
            m.chunkCount,
            m.edgeCount,
            m.largestChunkFaces};
}

// The vertex normals at the corners of face 0 may differ in the last bits (the rebuild
// summed them in an order it does not keep); every other byte must be equal.
void ExpectSame(const Rebuilt& got, const Rebuilt& want, const Mesh& mesh)
{
    EXPECT_EQ(got.vertices, want.vertices);
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.faceNormals, want.faceNormals);
    EXPECT_EQ(got.faceChunk, want.faceChunk);
    EXPECT_EQ(got.chunkCount, want.chunkCount);
    EXPECT_EQ(got.chunkTable, want.chunkTable);
    EXPECT_EQ(got.chunkEdgeRanges, want.chunkEdgeRanges);
    EXPECT_EQ(got.largestChunkFaces, want.largestChunkFaces);
    EXPECT_EQ(got.edgeCount, want.edgeCount);
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.borderBits, want.borderBits);
    EXPECT_EQ(got.texCoords, want.texCoords);
    EXPECT_EQ(got.texelCoords, want.texelCoords);
    // Stops here on a mismatch, because the loop below copies from both buffers at the same
    // offsets.
    ASSERT_EQ(got.vertexNormals.size(), want.vertexNormals.size());
    // An empty mesh has no face 0 to read.
    const Face first = mesh.faceCount ? mesh.faces[0] : kDeletedFace;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        Vec3 a, b;
        std::memcpy(&a, got.vertexNormals.data() + v * sizeof(Vec3), sizeof(Vec3));
        std::memcpy(&b, want.vertexNormals.data() + v * sizeof(Vec3), sizeof(Vec3));
        if (v == first.a || v == first.b || v == first.c) {
            EXPECT_NEAR(a.x, b.x, 1e-6f);
            EXPECT_NEAR(a.y, b.y, 1e-6f);
            EXPECT_NEAR(a.z, b.z, 1e-6f);
        } else {
            // Comparing bytes is stricter than comparing floats: 0 and -0 would differ here.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(Vec3)), 0) << "vertex normal " << v;
        }
    }
}

// The base is taken before any vertex is added, so the part's indices land on its own copies.
// Appending a triangle {0, 1, 2} to a cube of 8 vertices gives the face {8, 9, 10}.
void Append(MeshData& to, const MeshData& part, Vec3 offset)
{
    const uint32_t base = uint32_t(to.vertices.size());
    for (Vertex v : part.vertices)
        to.vertices.push_back(v + offset);
    for (Face f : part.faces)
        to.faces.push_back({f.a + base, f.b + base, f.c + base});
}

// Irregular positions, so that sums of normals depend on their order.
void Jitter(MeshData& m)
{
    // The fixed seed gives the same positions on every run. The unsigned product wraps by design.
    // The shifts leave 24 and 20 bits, so x grows by less than 0.17 and y shrinks by less than
    // 0.32.
    uint32_t s = 99;
    for (Vertex& v : m.vertices) {
        s = s * 1664525u + 1013904223u;
        v.x += float(s >> 8) * 1e-8f;
        v.y -= float(s >> 12) * 3e-7f;
    }
}

}  // namespace

TEST(RederiveMeshData, GivesTheRebuildsArraysWithoutMovingAFace)
{
    const MeshData triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
    MeshData several = TwoCubes();
    Append(several, Tetrahedron(), {-3, 0, 0});
    Append(several, Cube(), {0, 4, 0});
    // The fill reaches the lone triangle last: the last chunk is that one face, numbered 0.
    MeshData loneLast = Cube();
    Append(loneLast, triangle, {5, 0, 0});
    struct Case {
        const char* name;
        MeshData data;
    };
    const Case cases[] = {
        {"one chunk", Cube()},
        {"one face", triangle},
        {"several chunks", several},
        {"last chunk a single face", loneLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the jitter works on a copy.
        MeshData data = c.data;
        Jitter(data);
        Mesh mesh;
        Install(mesh, data);
        mesh.texMapping = TextureMapping::kSpherical;
        NullProgress progress;
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
        // Taken now because the rederive below works on this same mesh.
        const Rebuilt want = Capture(mesh);
        // Stale derived arrays, as a restored state has them.
        std::memset(static_cast<void*>(mesh.faceChunk.data()), 0x5A,
                    mesh.faceChunk.size() * sizeof(uint32_t));
        // A wrong count, like the overwritten labels and the released edges, has to be replaced by
        // the call: if it survived, the comparison would fail.
        mesh.chunkCount = 77;
        mesh.edges.Release();
        mesh.edgeCount = 0;
        RederiveMeshData(mesh, DerivedArrays::kReallocate, progress);
        ExpectSame(Capture(mesh), want, mesh);
    }
}

TEST(RederiveMeshData, SortsFacesNotInTheRebuildsOrderAsTheRebuildDoes)
{
    // Two cubes as installed, not sorted, placed so that the fit moves nothing: centred,
    // largest half-extent 1. The rederive must then agree with the rebuild in full.
    MeshData data = TwoCubes();
    // Along x, 0 becomes -1 and 4 becomes 1; along y and z, 0 and 1 become -0.25 and 0.25.
    for (Vertex& v : data.vertices)
        v = {v.x * 0.5f - 1.0f, v.y * 0.5f - 0.25f, v.z * 0.5f - 0.25f};
    Mesh rebuilt, rederived;
    Install(rebuilt, data);
    Install(rederived, data);
    NullProgress progress;
    RebuildMeshData(rebuilt, DerivedArrays::kFresh, progress);
    RederiveMeshData(rederived, DerivedArrays::kFresh, progress);
    // If the input were already in sorted order, the comparisons below would pass without any
    // sorting being done.
    ASSERT_NE(FacesOf(rederived), data.faces) << "the fixture must need sorting";
    const Rebuilt want = Capture(rebuilt);
    const Rebuilt got = Capture(rederived);
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.vertices, want.vertices);
    EXPECT_EQ(got.faceChunk, want.faceChunk);
    EXPECT_EQ(got.chunkTable, want.chunkTable);
    EXPECT_EQ(got.edges, want.edges);
    // Exact here, without the tolerance ExpectSame grants the corners of face 0.
    EXPECT_EQ(got.vertexNormals, want.vertexNormals);
}
