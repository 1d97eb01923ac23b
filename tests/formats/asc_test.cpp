/*
 * Checks the ASC text mesh format in both directions: the writer's output is compared as exact
 * text and read back through Parse, while hand-written texts try the reader alone. AscText turns a
 * mesh into a string and BytesOf turns a string into parser input. Tests that expect success
 * assert the status first, because the checks after it index into the parsed vertices.
 */
#include "formats/asc.h"

#include <gtest/gtest.h>

#include <string>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

namespace {
std::string AscText(const MeshData& m)
{
    Block<uint8_t> out;
    // The string is built from the returned length, so it needs no terminating zero in the block.
    const size_t length = FormatAsc(out, m.vertices, m.faces);
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}
}  // namespace

TEST(FormatAsc, WritesTheTemplateByteForByte)
{
    const MeshData triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
    // Spacing counts here: nothing separates an X value from "Y:" or a face index from the next
    // letter, so the reader has to split "0.0Y:" and "0B:" for the round trip to work.
    EXPECT_EQ(AscText(triangle), "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n"
                                 "Named Object: \"Object01\"\r\n"
                                 "Tri-mesh, Vertices:  3  Faces:  1  \r\n"
                                 "Vertex list: \r\n"
                                 "Vertex 0: X: 0.0Y: 0.0 Z: 0.0\r\n"
                                 "Vertex 1: X: 1.0Y: 0.0 Z: 0.0\r\n"
                                 "Vertex 2: X: 0.0Y: 1.0 Z: 0.0\r\n"
                                 "Face list: \r\n"
                                 "Face 0: A: 0B: 1C: 2AB:1 BC:1 CA:1\r\n");
}

TEST(Asc, RoundTripKeepsFacesAndSevenDigitCoordinates)
{
    MeshData cube = Cube();
    cube.vertices[3] = {-0.123456789f, 1e6f, -0.0f};  // truncated to 7 digits; large integer part
    const Parsed p = Parse(MeshFormat::kAsc, BytesOf(AscText(cube)));
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.faces, cube.faces);
    ASSERT_EQ(p.vertices.size(), cube.vertices.size());
    for (size_t i = 0; i < cube.vertices.size(); ++i) {
        // Truncation turns -0.123456789 into -0.1234567, about 0.9e-7 off and just inside the
        // tolerance. Floats near 1e6 are 0.0625 apart, so that coordinate must come back exactly.
        EXPECT_NEAR(p.vertices[i].x, cube.vertices[i].x, 1e-7);
        EXPECT_NEAR(p.vertices[i].y, cube.vertices[i].y, 1e-7);
        EXPECT_NEAR(p.vertices[i].z, cube.vertices[i].z, 1e-7);
    }
}

TEST(ReadAsc, FollowsKeyWordsNotLines)
{
    // The exporter's own layout: other spacing, mapping coordinates, material and smoothing
    // lines, lower-case heading, LF line ends.
    const Bytes file = BytesOf(
        "Ambient light color: Red=0.1 Green=0.1 Blue=0.1\n"
        "Named object: \"Box\"\nTri-mesh, Vertices: 3     Faces: 1\nMapped\nVertex list:\n"
        "Vertex 0:  X:-1.5     Y:2     Z:.25     U:0.5     V:1\n"
        "Vertex 1:  X:3     Y:0     Z:0     U:0     V:0\n"
        "Vertex 2:  X:0     Y:4     Z:0     U:1     V:0\n"
        "Face list:\nFace 0:    A:2 B:0 C:1 AB:1 BC:1 CA:1\nMaterial:\"Mat 7\"\nSmoothing:  1\n");
    const Parsed p = Parse(MeshFormat::kAsc, file);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    ASSERT_EQ(p.vertices.size(), 3u);
    // Covers a minus sign right after the colon and a fraction without a leading digit (".25");
    // the U and V values must not end up in the coordinates.
    EXPECT_TRUE(SameVertex(p.vertices[0], {-1.5f, 2.0f, 0.25f}));
    EXPECT_TRUE(SameVertex(p.vertices[2], {0.0f, 4.0f, 0.0f}));
    // The corner order 2, 0, 1 must survive as written, since it sets the direction the face is
    // wound.
    EXPECT_EQ(p.faces, (std::vector<Face>{{2, 0, 1}}));
}

TEST(ReadAsc, RejectsWhatItCannotUse)
{
    // Three vertices allow indices 0 to 2, so 3 is the first invalid one. The text with too few
    // vertices uses only index 0, so no bad index can account for its rejection.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"no Vertices word", "Ambient\nTri-mesh, Verts: 3 Faces: 1\n"},
        {"counts larger than the text could hold",
         "Ambient Tri-mesh, Vertices: 4294967295 Faces: 4294967295\n"},
        {"fewer vertices than counted", "Am Vertices: 3 Faces: 1\nVertex list:\nVertex 0: X: 0 Y: "
                                        "0 Z: 0\nFace list:\nFace 0: A: 0 B: 0 C: 0\n"},
        {"index at the vertex count",
         "Am Vertices: 3 Faces: 1\nVertex list:\nVertex 0: X: 0 Y: 0 Z: 0\nVertex 1: X: 1 Y: 0 Z: "
         "0\n"
         "Vertex 2: X: 0 Y: 1 Z: 0\nFace list:\nFace 0: A: 0 B: 1 C: 3 AB:1\n"},
        {"negative index", "Am Vertices: 3 Faces: 1\nVertex list:\nVertex 0: X: 0 Y: 0 Z: "
                           "0\nVertex 1: X: 1 Y: 0 Z: 0\n"
                           "Vertex 2: X: 0 Y: 1 Z: 0\nFace list:\nFace 0: A: 0 B: -1 C: 2 AB:1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = Parse(MeshFormat::kAsc, BytesOf(c.text));
        EXPECT_FALSE(p.status.Ok());
        EXPECT_NE(p.status.failure, nullptr);
    }
}

TEST(ReadAsc, ZeroFacesGiveAnObjectWithoutFaces)
{
    const Parsed p = Parse(MeshFormat::kAsc, BytesOf("Am Vertices: 1 Faces: 0\nVertex list:\n"
                                                     "Vertex 0: X: 1 Y: 2 Z: 3\nFace list:\n"));
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.counts.faceCount, 0u);
    EXPECT_TRUE(SameVertex(p.vertices[0], {1, 2, 3}));
}

TEST(ReadAsc, AFileCutAnywhereFailsOrReadsTheSameObject)
{
    const std::string full = AscText(Cube());
    const Parsed whole = Parse(MeshFormat::kAsc, BytesOf(full));
    // Lengths run from the empty text to one byte short of the whole.
    for (size_t length = 0; length < full.size(); ++length) {
        const Parsed p = Parse(MeshFormat::kAsc, BytesOf(full.substr(0, length)));
        // Success is allowed because a cut behind the last face's C index, for instance within
        // "AB:1 BC:1 CA:1", loses no corner.
        if (p.status.Ok()) {
            SCOPED_TRACE(length);
            EXPECT_EQ(p.faces, whole.faces);
        }
    }
}
