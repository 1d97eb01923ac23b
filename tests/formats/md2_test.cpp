/*
 * Builds a small MD2 model in memory and checks that the reader decodes its first frame and
 * refuses damaged headers, bad corners and cut files. Model writes a complete file, and the
 * failure cases then overwrite one field or shorten it, so that each refusal has a single cause.
 */
#include "formats/md2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "format_fixtures.h"

namespace {
// Overwrites 4 bytes in place without a bounds check, so b must already reach at + 4.
void PutI32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF32(Bytes& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// A model of 3 vertices and 1 triangle with `frames` frames: frame k holds the vertex
// bytes (255 - k, k, 128), (0, 0, 0), (1, 2, 3).
Bytes Model(int frames)
{
    // One 12-byte triangle follows the 68-byte header, so the first frame starts at 80. With 52
    // bytes per frame, Model(1) is 132 bytes long.
    const size_t triangles = 68, firstFrame = triangles + 12, frameBytes = 40 + 3 * 4;
    Bytes b(firstFrame + frames * frameBytes, 0);
    std::memcpy(b.data(), "IDP2", 4);
    PutI32(b, 4, 8);  // version
    PutI32(b, 16, int32_t(frameBytes));
    PutI32(b, 24, 3);
    PutI32(b, 32, 1);
    PutI32(b, 40, frames);
    PutI32(b, 52, int32_t(triangles));
    PutI32(b, 56, int32_t(firstFrame));
    // The three 7s lie outside the 3 vertices, so a reader that took them for corners would be
    // noticed.
    const uint16_t tri[6] = {0, 1, 2, 7, 7, 7};
    std::memcpy(b.data() + triangles, tri, 12);
    for (int k = 0; k < frames; ++k) {
        const size_t f = firstFrame + size_t(k) * frameBytes;
        for (int i = 0; i < 3; ++i)
            PutF32(b, f + 4 * i, 0.1f);
        PutF32(b, f + 12, -12.8f);
        PutF32(b, f + 16, 0.0f);
        PutF32(b, f + 20, -6.4f);
        const uint8_t vertices[12] = {uint8_t(255 - k), uint8_t(k), 128, 0, 0, 0, 0, 0, 1, 2, 3, 0};
        std::memcpy(b.data() + f + 40, vertices, 12);
    }
    return b;
}
}  // namespace

TEST(ReadMd2, TakesTheFirstFrameScaledAndMoved)
{
    const Parsed p = Parse(MeshFormat::kMd2, Model(100));
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.faces, (std::vector<Face>{{0, 1, 2}}));
    ASSERT_EQ(p.vertices.size(), 3u);
    // 255 * 0.1 - 12.8 = 12.7. Frame 1 holds 254 here and would give 12.6, so reading a later
    // frame fails the check.
    EXPECT_NEAR(p.vertices[0].x, 12.7f, 1e-5);
    EXPECT_NEAR(p.vertices[0].y, 0.0f, 1e-6);
    EXPECT_NEAR(p.vertices[0].z, 6.4f, 1e-5);
    EXPECT_NEAR(p.vertices[2].y, 0.2f, 1e-6);
}

TEST(ReadMd2, RejectsHeadersThatPointOutsideTheFile)
{
    // With 4 vertices a frame needs 40 + 16 = 56 bytes but the header states 52. A frame at 100
    // would end at 152, past the 132 bytes of the file. 0x7FFFFFFF vertices of 4 bytes each do not
    // fit a 32-bit size.
    const struct {
        const char* name;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"vertex count beyond the frame", 24, 4}, {"huge vertex count", 24, 0x7FFFFFFF},
        {"negative triangle count", 32, -1},      {"triangle list past the end", 52, 1000},
        {"frame past the end", 56, 100},          {"negative frame offset", 56, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = Model(1);
        PutI32(b, c.offset, c.value);
        EXPECT_FALSE(Parse(MeshFormat::kMd2, b).status.Ok());
    }
    Bytes outOfRange = Model(1);
    outOfRange[68 + 4] = 3;  // third corner at the vertex count
    EXPECT_FALSE(Parse(MeshFormat::kMd2, outOfRange).status.Ok());
    // Even length 131, which lacks only the fourth byte of the last vertex, has to be refused.
    for (size_t length = 0; length < Model(1).size(); ++length) {
        const Bytes b = Model(1);
        EXPECT_FALSE(
            Parse(MeshFormat::kMd2, Bytes(b.begin(), b.begin() + long(length))).status.Ok())
            << length;
    }
}
