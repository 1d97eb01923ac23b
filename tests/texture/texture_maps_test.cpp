#include "texture/texture_maps.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "texture/fractal.h"
#include "texture/texture_content.h"

namespace {
uint32_t Texel(const TextureMaps& m, int u, int v) { return m.texture[size_t(v * 512 + u)]; }
}  // namespace

TEST(TextureMaps, StripesAndTheSmallCopy)
{
    Random random;
    TextureMaps maps;
    InitTextureMaps(maps, random);
    struct Case {
        int u, v;
        uint32_t texel;
    };
    const Case cases[] = {{0, 0, 0xFFFFFFFFu},    {15, 9, 0xFFFFFFFFu}, {16, 0, 0x00FF140Au},
                          {31, 511, 0x00FF140Au}, {32, 7, 0xFFFFFFFFu}, {511, 300, 0x00FF140Au}};
    for (const Case& c : cases)
        EXPECT_EQ(Texel(maps, c.u, c.v), c.texel) << c.u << ", " << c.v;

    FillXorPattern(maps);
    EXPECT_EQ(Texel(maps, 3, 5), 0x060606u);
    EXPECT_EQ(Texel(maps, 300, 45), uint32_t((300 ^ 45) & 0xFF) * 0x010101u);
    // The small texture follows every content change: the corner, row by row.
    for (int v = 0; v < 32; ++v)
        for (int u = 0; u < 32; ++u)
            ASSERT_EQ(maps.smallTexture[size_t(v * 32 + u)], Texel(maps, u, v));
}

TEST(TextureMaps, BumpMapFromTextureAndItsLinearWrap)
{
    Random random;
    TextureMaps maps;
    InitTextureMaps(maps, random);
    for (uint8_t h : maps.bumpMap)
        ASSERT_LT(h, 255);  // random heights are 0..254

    // White everywhere: 254 before and after smoothing (the mean is not rounded up to 255).
    maps.bumpsSource = BumpsSource::kTextureDependent;
    ApplyTextureContent(maps, TextureContent::kNone, nullptr, 0, 0, 255.0f, random);
    for (uint8_t h : maps.bumpMap)
        ASSERT_EQ(h, 254);

    // One black texel, the last of the map. Only the linear wrap lets it reach row 0 (texel
    // 0 is its right neighbour, the last texel of row 0 the one below it): without the wrap
    // four passes carry its dip at most four rows up from the bottom.
    maps.texture[512 * 512 - 1] = 0;
    BuildBumpMap(maps, random);
    EXPECT_LT(maps.bumpMap[0], 254);
    EXPECT_LT(maps.bumpMap[511], 254);
}

TEST(TextureMaps, ShiftMovesWithoutWrapping)
{
    Random random;
    TextureMaps maps;
    InitTextureMaps(maps, random);
    for (int i = 0; i < 512 * 512; ++i)
        maps.texture[size_t(i)] = uint32_t(i);
    struct Case {
        int dx, dy;
        int u, v;
        uint32_t from;  // the texel index whose old content (u, v) now holds
    };
    const Case
        cases[] =
            {
                {3, 0, 0, 9, 9 * 512 + 3},
                {3, 0, 509, 9, 9 * 512 + 509},  // the last 3 columns keep their contents
                {-2, 0, 5, 1, 1 * 512 + 3},
                {-2, 0, 1, 1, 1 * 512 + 1},  // the first 2 columns keep theirs
                {0, 4, 7, 10, 14 * 512 + 7},
                {0, -4, 7, 10, 6 * 512 + 7},
                {0, -4, 7, 2, 2 * 512 + 7},
                {1, 1, 0, 0, 1 * 512 + 1},  // rows first, then columns
                {2000, 0, 0, 0, 511},       // a jump beyond the map moves by 511
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        for (int i = 0; i < 512 * 512; ++i)
            maps.texture[size_t(i)] = uint32_t(i);
        ShiftTexture(maps, c.dx, c.dy);
        EXPECT_EQ(Texel(maps, c.u, c.v), c.from);
    }
}

TEST(Fractal, EscapeRuleAndIterationOrder)
{
    // (0, 2): the orbit reaches p^2 + q^2 = 4 exactly, which does not escape, and then
    // repeats (0, -2): never escapes. A little farther out it escapes after one step.
    EXPECT_EQ(FractalIterate(0.0f, 2.0f), 0);
    EXPECT_EQ(FractalIterate(0.0f, 2.001f), 1);
    // The cross term goes to the first component: c = (1, 0) runs (1, 0), (1, 1), (3, 0)
    // and escapes at step 3; c = (0, 1) returns to the origin at step 2 and is periodic.
    EXPECT_EQ(FractalIterate(1.0f, 0.0f), 3);
    EXPECT_EQ(FractalIterate(0.0f, 1.0f), 0);
}

TEST(Fractal, FillsEveryRowAndOnlyTheTextureCorner)
{
    Random random;
    TextureMaps maps;
    InitTextureMaps(maps, random);
    // 37 rows are not a multiple of any job count: the last job takes the remainder.
    const int32_t width = 24, height = 37;
    std::vector<uint32_t> fractal(size_t(width * height), 0xDEADBEEFu);
    RenderFractal(maps, fractal.data(), width, height, 255.0f);
    for (uint32_t p : fractal) {
        ASSERT_NE(p, 0xDEADBEEFu);
        ASSERT_EQ(p % 10001, 0u);
    }
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u)
            ASSERT_EQ(Texel(maps, u, v), fractal[size_t(v * width + u)]);
    EXPECT_EQ(Texel(maps, width, 0), 0x00FF140Au);  // stripes beyond the corner
    EXPECT_EQ(Texel(maps, 16 + width, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(maps, 0, height), 0xFFFFFFFFu);
    EXPECT_EQ(maps.smallTexture[0], fractal[0]);
}
