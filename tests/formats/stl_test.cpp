/*
 * Checks the STL writer's exact bytes and the reader's welding of equal corners, in binary and in
 * text form. The reader tests do not use the writer: BinaryStl and TextStl build files from lists
 * of loose triangles, so an error in the writer cannot hide one in the reader. ExpectExactWeld
 * then compares the parsed mesh with a plain set built from the same triangles. Positions are
 * compared by their bits after -0 is turned into +0, so corners that are merely close count as
 * different.
 */
#include "formats/stl.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

// The size is an 80-byte header, a 4-byte count and 4 records of 50 bytes: 84 + 200 = 284.
TEST(FormatStl, WritesTheTetrahedronIn284BytesShiftedIntoPositiveSpace)
{
    MeshData tetra = Tetrahedron();
    for (Vertex& v : tetra.vertices)
        v = v * 2.0f - Vec3{1, 1, 1};  // as a rebuild leaves it: inside [-1, 1]
    std::vector<Vec3> normals;
    // One unit normal per face, in face order, because the writer takes them as an array parallel
    // to the faces.
    for (const Face& f : tetra.faces) {
        Vec3 n = Cross3(tetra.vertices[f.b] - tetra.vertices[f.a],
                        tetra.vertices[f.c] - tetra.vertices[f.a]);
        Normalize3(n);
        normals.push_back(n);
    }
    Block<uint8_t> out;
    const size_t length = FormatStl(out, normals, tetra.vertices, tetra.faces);
    ASSERT_EQ(length, 284u);
    const Bytes file = BytesOf(out, length);
    EXPECT_EQ(std::memcmp(file.data(), "zuf ", 4), 0);
    // The four letters and these 76 zeros fill the 80 bytes before the count.
    EXPECT_EQ(std::count(file.begin() + 4, file.begin() + 80, 0), 76);
    uint32_t count;
    std::memcpy(&count, file.data() + 80, 4);
    EXPECT_EQ(count, 4u);
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        // The 48 bytes are twelve floats: the normal, then three corners. The attribute word
        // behind them completes the 50-byte step between records.
        float record[12];
        std::memcpy(record, file.data() + 84 + 50 * f, 48);
        EXPECT_EQ(record[0], normals[f].x);
        EXPECT_EQ(record[2], normals[f].z);
        const uint32_t corner[3] = {tetra.faces[f].a, tetra.faces[f].b, tetra.faces[f].c};
        for (int k = 0; k < 3; ++k) {
            const Vertex v = tetra.vertices[corner[k]];
            // The corners are moved by 3 along each axis, while the normals above are compared
            // unshifted. The same float addition is done here, so exact equality is the right
            // test.
            EXPECT_EQ(record[3 + 3 * k], v.x + 3.0f);
            EXPECT_EQ(record[4 + 3 * k], v.y + 3.0f);
            EXPECT_EQ(record[5 + 3 * k], v.z + 3.0f);
        }
        // Follows from the shift: -1 becomes 2 and 1 becomes 4.
        for (int i = 3; i < 12; ++i)
            EXPECT_TRUE(record[i] >= 2.0f && record[i] <= 4.0f);
        EXPECT_EQ(file[84 + 50 * f + 48] | file[84 + 50 * f + 49], 0);  // attribute word
    }
}

TEST(FormatStl, HeaderAndRecordSizesMatchAnotherToolsFile)
{
    const Bytes reference = ReadDataFile("meshes/stl/cube_meshlab_binary.stl");
    ASSERT_DATA(reference);
    const MeshData cube = Cube();
    // One normal for each of the cube's 12 faces. Their values do not matter, since only the
    // length is compared: 84 + 50 * 12 = 684.
    const std::vector<Vec3> normals(12, Vec3{0, 0, 1});
    Block<uint8_t> out;
    EXPECT_EQ(FormatStl(out, normals, cube.vertices, cube.faces), reference.size());
}

namespace {
using Triangle = std::array<Vertex, 3>;

// A binary file of the given corners, with zero normals and attribute words.
Bytes BinaryStl(const std::vector<Triangle>& triangles, const char* header = "binary")
{
    // The zero fill supplies the rest of the header, the normals and the attribute words, so only
    // the header text, the count and the corners are written below. The header text must not
    // exceed 80 bytes, or it would run into the count.
    Bytes file(84 + 50 * triangles.size(), 0);
    std::memcpy(file.data(), header, std::strlen(header));
    const uint32_t count = uint32_t(triangles.size());
    std::memcpy(file.data() + 80, &count, 4);
    // Each record's corners start 12 bytes in, behind the normal. Copying 36 bytes at once relies
    // on a Vertex being three packed floats.
    for (size_t f = 0; f < triangles.size(); ++f)
        std::memcpy(file.data() + 84 + 50 * f + 12, triangles[f].data(), 36);
    return file;
}

// The same corners as text, each number written so that it reads back exactly.
std::string TextStl(const std::vector<Triangle>& triangles)
{
    std::string text = "solid test\n";
    for (const Triangle& t : triangles) {
        text += "facet normal 0 0 1\nouter loop\n";
        for (const Vertex& v : t) {
            text += "vertex";
            // to_chars without a precision writes the shortest digits that read back as the same
            // float, and writes -0 as "-0", so the last-bit and signed-zero cases survive as text.
            // It adds no terminator, hence the string is built from the returned end pointer.
            for (const float c : {v.x, v.y, v.z}) {
                char number[32];
                text += ' ' + std::string(number, std::to_chars(number, number + 32, c).ptr);
            }
            text += '\n';
        }
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid test\n";
}

// Every face of a mesh with its own three corners, as STL stores it.
std::vector<Triangle> Soup(const MeshData& mesh)
{
    std::vector<Triangle> soup;
    for (const Face& f : mesh.faces)
        soup.push_back({mesh.vertices[f.a], mesh.vertices[f.b], mesh.vertices[f.c]});
    return soup;
}

// Comparing bits is stricter than ==, which would take -0 and +0 as equal.
uint32_t BitsOf(float v) { return std::bit_cast<uint32_t>(v); }
bool SameBits(Vertex a, Vertex b)
{
    return BitsOf(a.x) == BitsOf(b.x) && BitsOf(a.y) == BitsOf(b.y) && BitsOf(a.z) == BitsOf(b.z);
}

// The weld must give one vertex per distinct position, and every face must keep the exact
// corners the file gave it: checked against a plain set of the corners' bits.
void ExpectExactWeld(const Parsed& p, const std::vector<Triangle>& soup)
{
    // An ASSERT in this helper leaves only the helper. The calling test carries on with its next
    // line.
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    ASSERT_EQ(p.faces.size(), soup.size());
    std::set<std::array<uint32_t, 3>> distinct;
    // Adding +0 turns -0 into +0 and leaves the other finite values unchanged, so both zeros make
    // one entry.
    for (const Triangle& t : soup)
        for (const Vertex& v : t)
            distinct.insert({BitsOf(v.x + 0.0f), BitsOf(v.y + 0.0f), BitsOf(v.z + 0.0f)});
    // Works together with the loop below. If every corner finds its exact position, all distinct
    // positions are present, and an equal count then leaves no room for a duplicate or an unused
    // vertex.
    EXPECT_EQ(p.vertices.size(), distinct.size());
    for (size_t f = 0; f < soup.size(); ++f) {
        const uint32_t corner[3] = {p.faces[f].a, p.faces[f].b, p.faces[f].c};
        for (int k = 0; k < 3; ++k) {
            // Must come before the lookup, since a bad index would read past the vertices.
            ASSERT_LT(corner[k], p.vertices.size());
            const Vertex want = soup[f][k] + Vertex{0, 0, 0};  // -0 is read as +0
            EXPECT_TRUE(SameBits(p.vertices[corner[k]], want)) << "face " << f << " corner " << k;
        }
    }
}
}  // namespace

TEST(ReadStl, WeldsExactlyEqualCornersInBothForms)
{
    const std::vector<Triangle> cube = Soup(Cube());
    // Six corners, of which only (0, 1, 0) occurs twice, give 5 vertices. The two x values near 1
    // are neighbouring floats, so a weld with any tolerance would give 4.
    std::vector<Triangle> lastBit = {
        {Vertex{1, 0, 0}, Vertex{0, 1, 0}, Vertex{0, 0, 0}},
        {Vertex{std::nextafter(1.0f, 2.0f), 0, 0}, Vertex{0, 1, 0}, Vertex{0, 0, 1}}};
    // The first corner of both faces is the origin, with the minus sign on a different axis each
    // time. The other two corners are shared, which leaves 3 vertices.
    const std::vector<Triangle> zeros = {{Vertex{-0.0f, 0, 0}, Vertex{1, 0, 0}, Vertex{0, 1, 0}},
                                         {Vertex{0, -0.0f, 0}, Vertex{0, 1, 0}, Vertex{1, 0, 0}}};
    const struct {
        const char* name;
        std::vector<Triangle> soup;
        size_t vertices;
    } cases[] = {
        {"a cube soup of 36 corners is 8 vertices", cube, 8},
        {"corners a last bit apart stay apart", lastBit, 5},
        {"-0 and +0 are one position", zeros, 3},
    };
    for (const auto& c : cases) {
        for (const bool text : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (text ? " (text)" : " (binary)"));
            const Bytes file = text ? BytesOf(TextStl(c.soup)) : BinaryStl(c.soup);
            ASSERT_EQ(RecogniseFormat(file), MeshFormat::kStl);
            const Parsed p = Parse(MeshFormat::kStl, file);
            ExpectExactWeld(p, c.soup);
            // The count worked out by hand backs up the one taken from the set, so a mistake in
            // the helper shows as well.
            EXPECT_EQ(p.vertices.size(), c.vertices);
        }
    }
}

TEST(ReadStl, WeldOfARealFileMatchesTheSetOfItsCorners)
{
    const Bytes file = ReadDataFile("meshes/stl/Spider_binary.stl");
    ASSERT_DATA(file);
    uint32_t count;
    std::memcpy(&count, file.data() + 80, 4);
    // The corners are taken straight from the file's bytes, so the expected result owes nothing to
    // the reader under test. memcpy is needed because records are not aligned for floats: the
    // second one starts at 84 + 50 = 134.
    std::vector<Triangle> soup(count);
    for (size_t f = 0; f < count; ++f)
        std::memcpy(soup[f].data(), file.data() + 84 + 50 * f + 12, 36);
    ExpectExactWeld(Parse(MeshFormat::kStl, file), soup);
}

TEST(ReadStl, AcceptsTheUsualFormsAndRejectsBrokenFiles)
{
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                              "vertex 0 1 0\nendloop\nendfacet\n";
    const std::vector<Triangle> one = {{Vertex{0, 0, 0}, Vertex{1, 0, 0}, Vertex{0, 1, 0}}};
    // A binary file may begin with the word that opens a text file, so that word alone cannot
    // decide the form.
    Bytes solidHeader = BinaryStl(one, "solid but binary");
    Bytes infinite = BinaryStl(one);
    const float inf = std::numeric_limits<float>::infinity();
    // Past the normal and one float: the y of the first corner.
    std::memcpy(infinite.data() + 84 + 12 + 4, &inf, 4);
    Bytes nan = BinaryStl(one);
    const float quietNan = std::numeric_limits<float>::quiet_NaN();
    // Past the normal, two corners and two floats: the z of the third corner, the last coordinate
    // in the record. A check that ends early would miss it.
    std::memcpy(nan.data() + 84 + 12 + 24 + 8, &quietNan, 4);
    // The text cases that must load cover letter case, line ends, number forms, several solids and
    // a missing final newline. Among those refused, 1e99 is a well-formed number but lies beyond
    // the largest float, about 3.4e38, and the quad has a fourth vertex where endloop belongs.
    const struct {
        const char* name;
        Bytes file;
        int faces;  // -1: refused
    } cases[] = {
        {"binary file whose header begins with solid", solidHeader, 1},
        {"empty binary file", BinaryStl({}), 0},
        {"text", BytesOf("solid t\n" + facet + "endsolid t\n"), 1},
        {"capitals, CR LF, exponents and a plus sign",
         BytesOf("SOLID T\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nVERTEX 0 0 0\r\n"
                 "VERTEX 1e0 0 +0\r\nVERTEX 0 1.0E+00 0\r\nENDLOOP\r\nENDFACET\r\nENDSOLID"),
         1},
        {"two solids make one object",
         BytesOf("solid a\n" + facet + "endsolid a\nsolid b\n" + facet + "endsolid b\n"), 2},
        {"empty text solid", BytesOf("solid x\nendsolid x\n"), 0},
        {"binary size one byte off", Bytes(BinaryStl(one).size() + 1, 0), -1},
        {"infinite coordinate", infinite, -1},
        {"NaN coordinate", nan, -1},
        {"text without endsolid", BytesOf("solid t\n" + facet), -1},
        {"text with a bad number",
         BytesOf("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 x\nvertex 1 0 0\n"
                 "vertex 0 1 0\nendloop\nendfacet\nendsolid\n"),
         -1},
        {"number out of float range",
         BytesOf("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1e99\nvertex 1 0 0\n"
                 "vertex 0 1 0\nendloop\nendfacet\nendsolid\n"),
         -1},
        {"text quad",
         BytesOf("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                 "vertex 0 1 0\nvertex 1 1 0\nendloop\nendfacet\nendsolid\n"),
         -1},
        {"infinite text coordinate",
         BytesOf("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 inf\nvertex 1 0 0\n"
                 "vertex 0 1 0\nendloop\nendfacet\nendsolid\n"),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = Parse(MeshFormat::kStl, c.file);
        if (c.faces < 0) {
            EXPECT_FALSE(p.status.Ok());
            // A refused file has no face count to compare, and -1 must not reach the cast to
            // size_t below.
            continue;
        }
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        EXPECT_EQ(p.faces.size(), size_t(c.faces));
    }
}

TEST(ReadStl, AFileCutAtAnyLengthIsRejected)
{
    const std::vector<Triangle> soup = Soup(Tetrahedron());
    const std::string text = TextStl(soup);
    // The text is whole once "endsolid" is there; the name behind it may be cut.
    const size_t textWhole = text.rfind("endsolid") + 8;
    // The binary header starts with "solid", so a cut file also looks like the start of a text one
    // and must be refused in that form too. The header text does not affect the size, which is why
    // whole can come from a second call without it.
    const struct {
        const char* name;
        Bytes file;
        size_t whole;
    } cases[] = {
        {"binary", BinaryStl(soup, "solid header"), BinaryStl(soup).size()},
        {"text", BytesOf(text), textWhole},
    };
    for (const auto& c : cases) {
        // Lengths below whole include cuts between records. At 134 bytes the binary file holds one
        // complete face while its count still says 4, and a text cut after an endfacet lacks only
        // its closing word.
        for (size_t length = 0; length < c.whole; ++length) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(length));
            const Bytes cut(c.file.begin(), c.file.begin() + long(length));
            EXPECT_FALSE(Parse(MeshFormat::kStl, cut).status.Ok());
        }
    }
}
