/*
 * Checks the OBJ reader on short texts, then the writer and reader together. A table pairs each
 * text with the faces it must give or with a refusal. The cut test accepts either outcome but
 * limits what a successful read may return. The last test saves a mesh through the general save
 * path, reads the bytes back and demands the same faces and the same float bits in the same order.
 */
#include "formats/obj.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"
#include "formats/save.h"
#include "mesh/mesh.h"

namespace {
// The faces count from 0 while the texts number vertices from 1, so `f 1 2 3` is expected as {0,
// 1, 2}. As a vertexCount of 0 marks a refusal, a valid object without vertices cannot be listed
// here.
struct ObjCase {
    const char* name;
    const char* text;
    std::vector<Face> faces;  // empty with vertexCount 0: refused
    uint32_t vertexCount;
};
}  // namespace

TEST(ReadObj, ReadsCornerFormsRelativeNumbersAndFans)
{
    // In the relative case the second face is read when 4 vertices are known: -4 gives 4 - 4 = 0,
    // -1 gives 3, and the absolute 2 gives 1. `f 1 2 -3` is refused because only 2 vertices
    // precede it, although the file ends with 3. A polygon of n corners gives n - 2 faces, so the
    // pentagon gives 3. 4294967297 is 2^32 + 1 and would wrap to the valid number 1 if it were cut
    // to 32 bits.
    const ObjCase cases[] = {
        {"plain triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {{0, 1, 2}}, 3},
        {"the four corner forms",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\nf 1 2/1 3//1 4/1/1\n",
         {{0, 1, 2}, {0, 2, 3}},
         4},
        // -1 is the last vertex read before the face, not the last of the file.
        {"relative numbers count back from the face",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 5 5 5\nf -4 -1 2\n",
         {{0, 1, 2}, {0, 3, 1}},
         4},
        {"a pentagon is fanned from its first corner",
         "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf 1 2 3 4 5\n",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}},
         5},
        {"a face may name a vertex written after it",
         "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n",
         {{0, 1, 2}},
         3},
        {"w, colours, comments, groups, materials and CR LF",
         "# c\r\nmtllib a.mtl\r\no a\r\ng b\r\nv 0 0 0 1\r\nv 1 0 0 0.5 0.5 0.5\r\n"
         "v 0 1e0 +0 # tip\r\ns off\r\nusemtl red\r\nl 1 2\r\nf 1 2 3\r\n",
         {{0, 1, 2}},
         3},
        {"bad number", "v 0 0 x\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {}, 0},
        {"too few coordinates", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {}, 0},
        {"number beyond float range", "v 0 0 1e99\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {}, 0},
        {"infinite coordinate", "v 0 0 inf\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {}, 0},
        {"vertex number 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", {}, 0},
        {"vertex number past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", {}, 0},
        {"relative number before the first vertex", "v 0 0 0\nv 1 0 0\nf 1 2 -3\nv 0 1 0\n", {}, 0},
        {"two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", {}, 0},
        {"bad corner", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3x\n", {}, 0},
        {"three slashes", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/1/1/1\n", {}, 0},
        {"index beyond 32 bits", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4294967297\n", {}, 0},
    };
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = BytesOf(c.text);
        // Texts that must be refused are recognised as OBJ too: a bad number or face further on is
        // for the reader to find and does not change the detected format.
        ASSERT_EQ(RecogniseFormat(file), MeshFormat::kObj);
        const Parsed p = Parse(MeshFormat::kObj, file);
        if (c.vertexCount == 0) {
            EXPECT_FALSE(p.status.Ok());
            continue;
        }
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        EXPECT_EQ(p.vertices.size(), c.vertexCount);
        // Has to stop the test on a mismatch, since the loop below indexes both lists up to the
        // expected size.
        ASSERT_EQ(p.faces.size(), c.faces.size());
        for (size_t i = 0; i < c.faces.size(); ++i) {
            EXPECT_EQ(p.faces[i].a, c.faces[i].a);
            EXPECT_EQ(p.faces[i].b, c.faces[i].b);
            EXPECT_EQ(p.faces[i].c, c.faces[i].c);
        }
    }
}

// OBJ holds no counts, so a file cut at a line end is a smaller valid object; whatever the
// cut, the read must never crash and never hand over a face outside its vertices.
TEST(ReadObj, AFileCutAtAnyLengthIsRejectedOrWhole)
{
    const std::string text = "# cut\nv 0 0 0\nv 1.5 0 0\nv 0 1 0\nv 1 1 -2.25\nvt 0 1\n"
                             "f 1/1 2/1 3/1\nf -4//1 -2//1 -1//1\nf 1 2 3 4\n";
    for (size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut = BytesOf(text.substr(0, length));
        const Parsed p = Parse(MeshFormat::kObj, cut);
        if (!p.status.Ok())
            continue;
        // The three face lines give 1 + 1 + 2 faces, the last one being a fanned quadrilateral, so
        // no cut can yield more than 4.
        EXPECT_LE(p.faces.size(), 4u);
        for (const Face& f : p.faces)
            EXPECT_TRUE(f.a < p.vertices.size() && f.b < p.vertices.size() &&
                        f.c < p.vertices.size());
    }
    // A face line cut before its third corner is refused, not read as a smaller face.
    const size_t third = text.rfind("f 1 2 3 4") + 5;
    // The text now ends in `f 1 2`. The lines before it are whole, so only this one can cause the
    // refusal.
    EXPECT_FALSE(Parse(MeshFormat::kObj, BytesOf(text.substr(0, third))).status.Ok());
}

TEST(FormatObj, SavedObjectLoadsBackWithTheSameFacesAndBits)
{
    MeshData data = TwoCubes();
    // Floats whose shortest text is long or unusual: a third, a denormal, the largest
    // float, -0, and a value a last bit above 1.
    data.vertices[0] = {1.0f / 3.0f, std::numeric_limits<float>::denorm_min(), -0.0f};
    // -1e-38f lies below the smallest normal float, about 1.18e-38 in size, so it is a negative
    // denormal. These values must be in place before Install hands the data to the mesh.
    data.vertices[1] = {std::numeric_limits<float>::max(), std::nextafter(1.0f, 2.0f), -1e-38f};
    Mesh mesh;
    Install(mesh, data);
    // Starts as a different format, so the recognition check after saving shows that the path's
    // extension really set it.
    SaveFormat format = SaveFormat::k3ds;
    ASSERT_TRUE(SaveFormatOfPath(format, "x.obj"));
    Block<uint8_t> out;
    const size_t length = FormatMeshFile(out, format, {mesh, {}});
    const Bytes file = BytesOf(out, length);
    ASSERT_EQ(RecogniseFormat(file), MeshFormat::kObj);
    const Parsed p = Parse(MeshFormat::kObj, file);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    ASSERT_EQ(p.vertices.size(), data.vertices.size());
    ASSERT_EQ(p.faces.size(), data.faces.size());
    for (size_t i = 0; i < data.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const Vertex a = p.vertices[i], b = data.vertices[i];
        // Compares bits because == treats -0 and 0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y));
        EXPECT_EQ(std::bit_cast<uint32_t>(a.z), std::bit_cast<uint32_t>(b.z));
    }
    for (size_t i = 0; i < data.faces.size(); ++i) {
        EXPECT_EQ(p.faces[i].a, data.faces[i].a);
        EXPECT_EQ(p.faces[i].b, data.faces[i].b);
        EXPECT_EQ(p.faces[i].c, data.faces[i].c);
    }
}
