/*
 * Builds small LWOB files in memory and checks that the LWO reader takes complete, all-triangle
 * ones and refuses quadrilaterals, bad indices, false sizes and cut files. Object lays out the
 * chunks with PutBe, and Parse runs the count pass and then the read pass on the result. The
 * chunks up to the point size sit at fixed offsets, so a case can damage one field by its
 * position.
 */
#include "formats/lwo.h"

#include <gtest/gtest.h>

#include <bit>

#include "format_fixtures.h"

namespace {
// Appends the low `bytes` bytes of v, highest first: 240 in 4 bytes becomes 00 00 00 F0. `bytes`
// must not exceed 4, as a wider shift of a 32-bit value is undefined.
void PutBe(Bytes& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// FORM LWOB with `points` points (i, -i, 0.5) and the given polygons (corner lists).
Bytes Object(uint32_t points, const std::vector<std::vector<uint16_t>>& polygons,
             const char* type = "LWOB")
{
    Bytes body(type, type + 4);
    const char srfs[] = "SRFS\0\0\0\4Def\0";
    // The literal is 13 bytes long with its terminator; only 12 belong to the chunk.
    body.insert(body.end(), srfs, srfs + 12);
    body.insert(body.end(), {'P', 'N', 'T', 'S'});
    PutBe(body, 12 * points, 4);
    for (uint32_t i = 0; i < points; ++i) {
        PutBe(body, std::bit_cast<uint32_t>(float(i)), 4);
        PutBe(body, std::bit_cast<uint32_t>(-float(i)), 4);
        PutBe(body, std::bit_cast<uint32_t>(0.5f), 4);
    }
    // Collected apart from body because the chunk's size has to be written ahead of its data.
    Bytes pols;
    for (const auto& poly : polygons) {
        PutBe(pols, uint32_t(poly.size()), 2);
        for (uint16_t i : poly)
            PutBe(pols, i, 2);
        // With this closing word a triangle takes 2 + 6 + 2 = 10 bytes.
        PutBe(pols, 1, 2);
    }
    body.insert(body.end(), {'P', 'O', 'L', 'S'});
    PutBe(body, uint32_t(pols.size()), 4);
    body.insert(body.end(), pols.begin(), pols.end());
    Bytes file{'F', 'O', 'R', 'M'};
    PutBe(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
}  // namespace

TEST(ReadLwo, ReadsBigEndianPointsAndTriangles)
{
    std::vector<std::vector<uint16_t>> triangles;
    for (uint16_t i = 0; i < 24; ++i)
        triangles.push_back({i, uint16_t(i + 1), uint16_t(i + 2)});
    const Parsed p = Parse(MeshFormat::kLwo, Object(26, triangles));
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.counts.faceCount, 24u);  // POLS size 240
    EXPECT_EQ(p.faces[23], (Face{23, 24, 25}));
    EXPECT_TRUE(SameVertex(p.vertices[25], {25.0f, -25.0f, 0.5f}));
}

TEST(ReadLwo, RefusesWhatIsNotAllTriangles)
{
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"one quadrilateral", Object(4, {{0, 1, 2, 3}})},
        {"a quadrilateral after triangles", Object(4, {{0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3}})},
        {"index at the point count", Object(3, {{0, 1, 3}})},
        {"no FORM",
         [] {
             Bytes b = Object(3, {{0, 1, 2}});
             b[3] = 'X';
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Parse(MeshFormat::kLwo, c.file).status.Ok());
    }
    // A point chunk that claims more than the file holds fails before anything is sized by it.
    Bytes huge = Object(3, {{0, 1, 2}});
    huge[28] = 0x7F;  // the high byte of the PNTS size
    MeshCounts counts;
    // Called directly so that the count pass itself has to refuse; through Parse, a failure in the
    // read pass would also satisfy the check.
    EXPECT_FALSE(CountLwo(counts, huge).Ok());
}

TEST(ReadLwo, AFileCutAtAnyLengthIsRejected)
{
    const Bytes file = Object(3, {{0, 1, 2}, {2, 1, 0}});
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE(
            Parse(MeshFormat::kLwo, Bytes(file.begin(), file.begin() + long(length))).status.Ok())
            << length;
}
