/*
 * Checks the PLY writer byte for byte and the reader by round trips and by damaged input. The
 * tests build their files by running a fixture mesh through the writer, then hand the bytes to
 * Parse as they are, converted to big-endian, patched or cut short. The reader tests therefore
 * lean on the writer's exact layout: header text, 12 bytes per vertex, 13 per face. A change to
 * the header text moves the fixed offsets used below. The tests share no state.
 */
#include "formats/ply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

namespace {
Bytes PlyBytes(const MeshData& m)
{
    Block<uint8_t> out;
    const size_t length = FormatPly(out, m.vertices, m.faces);
    return BytesOf(out, length);
}

size_t HeaderLength(const Bytes& file)
{
    // The 11 is the length of "end_header\n" itself, so the result is the offset of the first
    // vertex byte. The marker must be present, since the result of find is not checked.
    const std::string text(file.begin(), file.end());
    return text.find("end_header\n") + 11;
}

// The same file in big-endian: the format word changed and every 32-bit value reversed.
Bytes ToBigEndian(const Bytes& little)
{
    std::string header(little.begin(), little.begin() + long(HeaderLength(little)));
    // The new word is 3 characters shorter, so from here on offsets into the two files differ.
    // That is why the data offset below is measured on the little-endian input.
    header.replace(header.find("binary_little_endian"), 20, "binary_big_endian");
    Bytes big(header.begin(), header.end());
    const std::string text(little.begin(), little.end());
    const size_t data = HeaderLength(little);
    // The first "vertex " followed by a blank is in the element line, and stoul stops at the
    // newline after the number. The later "vertex_indices" has no blank and could not match.
    const size_t vertexCount = std::stoul(text.substr(text.find("vertex ") + 7));
    size_t p = data;
    for (; p < data + 12 * vertexCount; p += 4)
        big.insert(big.end(), {little[p + 3], little[p + 2], little[p + 1], little[p]});
    // p carries on from the end of the vertices. Face records are 13 bytes: the count is a single
    // byte and is copied as it is, and only the three indices behind it are reversed.
    for (; p < little.size(); p += 13) {
        big.push_back(little[p]);
        for (size_t k = 1; k < 13; k += 4)
            big.insert(big.end(),
                       {little[p + k + 3], little[p + k + 2], little[p + k + 1], little[p + k]});
    }
    return big;
}
}  // namespace

TEST(FormatPly, WritesTheCubeIn422Bytes)
{
    const Bytes file = PlyBytes(Cube());
    EXPECT_EQ(HeaderLength(file), 170u);
    // 170 header bytes, 8 vertices of 12 bytes (96) and 12 faces of 13 bytes (156) make 422. The
    // assertion also guards the fixed offsets read below.
    ASSERT_EQ(file.size(), 422u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 170),
              "ply\nformat binary_little_endian 1.0\nelement vertex 8\nproperty float x\n"
              "property float y\nproperty float z\nelement face 12\n"
              "property list uchar int vertex_indices\nend_header\n");
    // Second face record: count byte 3, then indices 1, 2, 3 little-endian.
    const uint8_t face1[13] = {3, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(file.data() + 170 + 96 + 13, face1, 13), 0);
}

TEST(Ply, BothByteOrdersReadBackUnchanged)
{
    MeshData cube = Cube();
    // A negative fraction, a very small number and one with many significant digits: bytes swapped
    // in the wrong order would not give these values back.
    cube.vertices[5] = {-0.1f, 3.5e-20f, 12345.678f};
    const Bytes little = PlyBytes(cube);
    for (const Bytes& file : {little, ToBigEndian(little)}) {
        const Parsed p = Parse(MeshFormat::kPly, file);
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        EXPECT_EQ(p.faces, cube.faces);
        // Must stop the test on a wrong size, because the loop indexes eight vertices.
        ASSERT_EQ(p.vertices.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_TRUE(SameVertex(p.vertices[i], cube.vertices[i])) << i;
    }
    EXPECT_EQ(Parse(MeshFormat::kPly, ToBigEndian(little)).counts.byteOrder, ByteOrder::kBig);
}

TEST(ReadPly, AcceptsDataEndingAtTheLastByte)
{
    // The writer's own files end with the last face index: a reader that stops short of the
    // end rejects every file the program saves.
    const MeshData triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
    // Behind the header come 36 bytes of vertices and one 13-byte face, with nothing after them.
    const Bytes file = PlyBytes(triangle);
    const Parsed p = Parse(MeshFormat::kPly, file);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.faces, triangle.faces);
}

TEST(ReadPly, RejectsFilesItWouldMisread)
{
    const Bytes good = PlyBytes(Cube());
    // Overwrites bytes in a copy, so the cases stay independent of each other. The length is kept,
    // and at() throws if an offset lies outside the file.
    auto patched = [&good](size_t offset, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        for (uint8_t value : bytes)
            b.at(offset++) = value;
        return b;
    };
    // Replaces the first match and may change the file's length. A search text that is missing
    // makes replace throw, so a case cannot silently test the unchanged file.
    auto edited = [&good](const std::string& from, const std::string& to) {
        std::string text(good.begin(), good.end());
        text.replace(text.find(from), from.size(), to);
        return BytesOf(text);
    };
    const size_t faces = 170 + 96;
    // The patches aim at the first records: faces is the count byte, faces + 1 the low byte of the
    // first index and faces + 4 its top byte. The bytes 00 00 80 7F at 170 make the first x
    // 0x7F800000, which is infinity. The huge count probes the size sum: its header is 178 bytes,
    // and 178 + 96 + 13 * 4294967295 would wrap to 261 in 32 bits, less than the file holds.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"ascii format", edited("binary_little_endian", "ascii")},
        {"unknown byte order word", edited("binary_little_endian", "binary_middle_endian")},
        {"two blanks before the count: read as 0, faces then index nothing",
         edited("element vertex 8", "element vertex  8")},
        {"count far beyond the data", edited("element face 12", "element face 4294967295")},
        {"one face more than the data", edited("element face 12", "element face 13")},
        {"a quadrilateral", patched(faces, {4})},
        {"index at the vertex count", patched(faces + 1, {8})},
        {"index with the top bit set", patched(faces + 4, {0x80})},
        {"infinite coordinate", patched(170, {0x00, 0x00, 0x80, 0x7F})},
        {"no end_header", edited("end_header", "end_headex")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Parse(MeshFormat::kPly, c.file).status.Ok());
    }
}

// The read pass checks the indices of the last face apart from the others, and keeps one
// running maximum per corner: a bad index must be caught in every corner and in every part
// of the face array, in both byte orders.
TEST(ReadPly, RejectsAnIndexOutOfRangeInEveryCornerOfEveryFace)
{
    const Bytes good = PlyBytes(Cube());  // 8 vertices, 12 faces
    const size_t faces = HeaderLength(good) + 8 * 12;
    // The last two values are negative as signed ints, so a maximum kept in signed arithmetic
    // would pass over them. As unsigned numbers all four are at least 8.
    const struct {
        const char* name;
        uint32_t index;
    } indices[] = {
        {"the vertex count", 8},
        {"the largest int", 0x7FFFFFFFu},
        {"-1", 0xFFFFFFFFu},  // the list's indices are signed ints
        {"the smallest int", 0x80000000u},
    };
    // The first face, one from the middle and the last of the twelve.
    for (const uint32_t face : {0u, 5u, 11u}) {
        for (const size_t corner : {0u, 1u, 2u}) {
            for (const auto& index : indices) {
                Bytes file = good;
                // Skips whole records, then the count byte, then the corners before this one. For
                // face 5, corner 2 that is 266 + 65 + 1 + 8 = 340.
                const size_t at = faces + 13 * face + 1 + 4 * corner;
                for (size_t k = 0; k < 4; ++k)
                    file[at + k] = uint8_t(index.index >> (8 * k));
                for (const bool big : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "face " << face << ", corner "
                                                    << "abc"[corner] << ", " << index.name
                                                    << (big ? ", big-endian" : ", little-endian"));
                    const Parsed p = Parse(MeshFormat::kPly, big ? ToBigEndian(file) : file);
                    // Comparing the message shows that the index check itself refused the file,
                    // and not some other check.
                    EXPECT_STREQ(p.status.failure, "Face index out of range.");
                }
            }
        }
    }
}

TEST(ReadPly, AFileCutAtAnyLengthIsRejected)
{
    const Bytes file = PlyBytes(Cube());
    // Stops one byte short of the whole file. Some cuts fall between records: 409 bytes hold
    // exactly 11 faces, and only the header's count of 12 tells that one is gone.
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(
            Parse(MeshFormat::kPly, Bytes(file.begin(), file.begin() + long(length))).status.Ok());
    }
}
