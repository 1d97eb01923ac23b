#include "render/spans.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/env_bump_span.h"
#include "render/pixel_ops.h"

namespace {

// One row of a W-pixel view: colour and depth.
struct Row {
    static constexpr int32_t kWidth = 8;
    std::vector<uint32_t> color = std::vector<uint32_t>(kWidth + 8, 0xAAAAAAAAu);
    std::vector<float> depth = std::vector<float>(kWidth + 8, 100.0f);
    SpanTargets Targets()
    {
        SpanTargets tg;
        tg.color = color.data();
        tg.depth = depth.data();
        tg.width = kWidth;
        tg.region = {0, 1, 0, kWidth};
        return tg;
    }
};

SpanInput Span(int32_t xl, int32_t xr, Float4 aL, Float4 aR, float zL, float zR)
{
    return {xl, xr, 0, aL, aR, Float4{0, 0, zL, 0}, Float4{0, 0, zR, 0}, 0};
}

}  // namespace

TEST(Spans, ClippingKeepsTheUnclippedInterpolation)
{
    // Blue runs 0..200 over columns -10..9 of an 8-pixel row: column x must get 10 (x + 10),
    // as if the span had not been clipped, and nothing may land outside 0..7.
    Row row;
    SpanTargets tg = row.Targets();
    ColorSpan(Span(-10, 10, Float4{0, 0, 0, 0}, Float4{200, 0, 0, 0}, 5, 5), tg);
    for (int32_t x = 0; x < Row::kWidth; ++x)
        EXPECT_EQ(row.color[size_t(x)], uint32_t(10 * (x + 10))) << "column " << x;
    for (size_t x = Row::kWidth; x < row.color.size(); ++x)
        EXPECT_EQ(row.color[x], 0xAAAAAAAAu);

    // The same for the depth-walker spans, and ends given right to left.
    Row flatRow;
    const FlatSpanData flat{flatRow.color.data(), flatRow.depth.data(), Row::kWidth, 0, 1};
    FlatSpan(12, -4, 0, 16.0f, 0.0f, 7, &flat);
    for (int32_t x = 0; x < Row::kWidth; ++x)
        EXPECT_FLOAT_EQ(flatRow.depth[size_t(x)], float(x + 4)) << "column " << x;
    EXPECT_EQ(flatRow.color[Row::kWidth], 0xAAAAAAAAu);
}

TEST(Spans, DepthTestsAndWidths)
{
    struct Case {
        const char* name;
        int routine;  // 0 FlatSpan, 1 DepthMinSpan, 2 ColorSpan
        int32_t xa, xb;
        float z;
        int written;  // pixels that got the colour (DepthMinSpan: whose depth changed)
    };
    // The stored depth is 100.
    const Case cases[] = {
        {"flat: equal depth overwrites", 0, 0, 4, 100.0f, 4},
        {"flat: farther is hidden", 0, 0, 4, 101.0f, 0},
        {"depth-min: nearer is stored", 1, 0, 4, 50.0f, 4},
        {"depth-min: farther is not", 1, 0, 4, 150.0f, 0},
        {"shaded: equal depth overwrites", 2, 0, 4, 100.0f, 4},
        {"shaded: farther is hidden", 2, 0, 4, 101.0f, 0},
        {"empty span", 0, 3, 3, 10.0f, 0},
        {"one pixel wide: column xl only", 0, 3, 4, 10.0f, 1},
        {"wholly right of the view", 0, 8, 12, 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        SpanTargets tg = row.Targets();
        const FlatSpanData flat{row.color.data(), row.depth.data(), Row::kWidth, 0, 1};
        const DepthMinSpanData minData{row.depth.data(), Row::kWidth, {0, 1, 0, Row::kWidth}};
        if (c.routine == 0)
            FlatSpan(c.xa, c.xb, 0, c.z, c.z, 0x123456, &flat);
        else if (c.routine == 1)
            DepthMinSpan(c.xa, c.xb, 0, c.z, c.z, 0, &minData);
        else
            ColorSpan(Span(c.xa, c.xb, Float4{0x56, 0x34, 0x12, 0}, Float4{0x56, 0x34, 0x12, 0},
                           c.z, c.z),
                      tg);
        int written = 0;
        for (int32_t x = 0; x < Row::kWidth; ++x)
            written +=
                c.routine == 1 ? row.depth[size_t(x)] != 100.0f : row.color[size_t(x)] == 0x123456u;
        EXPECT_EQ(written, c.written);
        if (c.written == 1) {
            EXPECT_EQ(row.color[size_t(c.xa)], 0x123456u);
        }
    }
}

TEST(Spans, ColorSpanInGroupsOfFourMatchesOnePixelAtATime)
{
    // Every row of a 21-pixel view whose worker owns columns 0..17, over stored depths that
    // hide every third pixel: each pixel gets the colour and depth stepped one pixel at a time
    // (in floats that do not round alike in other orders), and nothing outside the row or the
    // worker's columns changes, also where a group of four runs past either.
    constexpr int32_t kWidth = 21;
    const Float4 aL{0.3f, 250.7f, 17.1f, 0}, aR{249.9f, 0.2f, 300.0f, 0};
    const float zL = 7.1f, zR = 3.3f;
    for (int32_t xl = 0; xl < kWidth; ++xl) {
        for (int32_t xr = xl + 1; xr <= kWidth; ++xr) {
            std::vector<uint32_t> color(kWidth + 4, 0xAAAAAAAAu);
            std::vector<float> depth(kWidth + 4);
            for (size_t x = 0; x < depth.size(); ++x)
                depth[x] = x % 3 == 0 ? 4.0f : 100.0f;
            std::vector<uint32_t> wantColor = color;
            std::vector<float> wantDepth = depth;
            const float inv = 1.0f / float(xr - xl);
            Float4 a = aL, t{0, 0, zL, 0};
            const Float4 da = (aR - aL) * inv, dt = (Float4{0, 0, zR, 0} - t) * inv;
            for (int32_t x = xl; x < xr; ++x, a += da, t += dt) {
                if (t[2] > wantDepth[size_t(x)])
                    continue;
                wantDepth[size_t(x)] = t[2];
                wantColor[size_t(x)] = PackColor(a);
            }
            SpanTargets tg;
            tg.color = color.data();
            tg.depth = depth.data();
            tg.width = kWidth;
            tg.region = {0, 1, 0, 18};
            ColorSpan(Span(xl, xr, aL, aR, zL, zR), tg);
            ASSERT_EQ(color, wantColor) << "row " << xl << ".." << xr;
            ASSERT_EQ(depth, wantDepth) << "row " << xl << ".." << xr;
        }
    }
}

TEST(Spans, BilinearFilterWrapsLinearly)
{
    // A 32 x 32 small texture with distinct blue values; only the index arithmetic differs
    // between the cases, each taking the mean of two texels (fraction one half).
    std::vector<uint32_t> tex(1024 + 16);
    for (uint32_t i = 0; i < 1024; ++i)
        tex[i] = (i * 37) % 251;
    struct Case {
        const char* name;
        float u, v;
        uint32_t a, b;  // the two texels averaged
    };
    const Case cases[] = {
        {"inside a row", 4.5f, 2.0f, 2 * 32 + 4, 2 * 32 + 5},
        {"last column: the next row's first texel", 31.5f, 2.0f, 2 * 32 + 31, 3 * 32},
        {"last row: the first row below it", 7.0f, 31.5f, 31 * 32 + 7, 7},
        {"last texel: wraps to the first", 31.5f, 31.0f, 1023, 0},
        // Left of column 0 the pair is the texel before (the end of the row above) and
        // column 0; channels stay a mean of the two, not an overflow.
        {"negative coordinate", -0.5f, 2.0f, 2 * 32 - 1, 2 * 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Weights 128 and 128 (255 / 2 rounds to even): (a * 128 + b * 128) >> 8.
        EXPECT_EQ(BilinearTexel8(c.u, c.v, tex.data(), kSmallTextureParams),
                  (tex[c.a] + tex[c.b]) * 128 >> 8);
    }
    // Whole coordinates read one texel unchanged but for the weight 255: (t * 255) >> 8.
    EXPECT_EQ(BilinearTexel8(3.0f, 4.0f, tex.data(), kSmallTextureParams),
              (tex[4 * 32 + 3] * 255) >> 8);
    const Float4 f = BilinearTexel(0.25f, 0.0f, 100, 200, 0, 0);
    EXPECT_FLOAT_EQ(f[0], 125.0f);
}

TEST(Spans, TexturedSpansFilterAsBilinearTexel8)
{
    // The textured spans filter the coordinates they step to with their own copy of the
    // filter; every pixel must equal BilinearTexel8 of its (u, v), in both textures, for
    // coordinates left of zero, past the texture's end and with every fraction.
    std::vector<uint32_t> tex(512 * 512 + 16);
    for (uint32_t i = 0; i < tex.size(); ++i)
        tex[i] = i * 2654435761u;
    struct Case {
        const char* name;
        TexParams params;
        float u0, v0, u1, v1;
    };
    const Case cases[] = {
        {"inside", kTextureParams, 10.2f, 20.7f, 17.9f, 23.1f},
        {"negative coordinates", kTextureParams, -3.3f, -0.4f, 4.6f, -7.8f},
        {"past the end of the small texture", kSmallTextureParams, 28.1f, 30.6f, 36.3f, 33.9f},
        {"large coordinates", kTextureParams, 9000.3f, -7000.8f, 9006.1f, -6991.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        SpanTargets tg = row.Targets();
        tg.texture = tex.data();
        tg.tex = c.params;
        const Float4 a{0x40, 0x80, 0xC0, 0};
        const SpanInput s{
            0, Row::kWidth, 0, a, a, Float4{c.u0, c.v0, 1, 0}, Float4{c.u1, c.v1, 1, 0}, 0};
        TexturedSpan(s, tg);
        std::vector<uint32_t> textured = row.color;
        ColorTexturedSpan(s, tg);
        const Float4 dt = (s.tR - s.tL) * (1.0f / float(Row::kWidth));
        Float4 t = s.tL;
        for (int32_t x = 0; x < Row::kWidth; ++x, t += dt) {
            const uint32_t texel = BilinearTexel8(t[0], t[1], tex.data(), c.params);
            EXPECT_EQ(textured[size_t(x)], texel) << "column " << x;
            const uint32_t lit = (texel & 0xFF) * 0x40 >> 8 |
                                 ((texel >> 8) & 0xFF) * 0x80 >> 8 << 8 |
                                 ((texel >> 16) & 0xFF) * 0xC0 >> 8 << 16;
            EXPECT_EQ(row.color[size_t(x)], lit) << "column " << x;
        }
    }
}

TEST(Spans, NormalSpanKeepsNearOrFarSurface)
{
    std::vector<float> depth(8, 50.0f), normals(24, 0.0f);
    SpanTargets tg;
    tg.depth = depth.data();
    tg.normals = normals.data();
    tg.region = {0, 1, 0, 8};
    const SpanInput nearer{
        0, 2, 0, Float4{0, 0, -2, 0}, Float4{0, 0, -2, 0}, Float4{0, 0, 10, 0}, Float4{0, 0, 10, 0},
        0};
    const SpanInput farther{
        2, 4, 0, Float4{3, 0, 0, 0}, Float4{3, 0, 0, 0}, Float4{0, 0, 90, 0}, Float4{0, 0, 90, 0},
        0};
    NormalSpan(nearer, tg);
    NormalSpan(farther, tg);
    EXPECT_EQ(depth[0], 10.0f);
    EXPECT_EQ(depth[2], 50.0f);
    EXPECT_EQ(normals[2], -1.0f);  // stored at unit length
    tg.farSurface = true;
    NormalSpan(farther, tg);
    EXPECT_EQ(depth[2], 90.0f);
    EXPECT_EQ(normals[6], 1.0f);
}

TEST(EnvironmentSpans, LookupsByNormalAndBumps)
{
    // An 8-pixel row; every pixel looks up (eu, ev) = (255, 255): a face seen head-on.
    std::vector<uint32_t> env(512 * 512), tex(512 * 512, 0x80808080u);
    for (uint32_t i = 0; i < env.size(); ++i)
        env[i] = i;
    std::vector<uint8_t> bump(512 * 512, 77);  // flat
    Row row;
    SpanTargets tg = row.Targets();
    tg.envMap = env.data();
    tg.texture = tex.data();
    tg.bumpMap = bump.data();
    const Float4 a{255.0f, 255.0f, 0, 0};
    const SpanInput s{0, 8, 0, a, a, Float4{100, 40, 1, 0}, Float4{100, 40, 1, 0}, 0};

    EnvSpan(s, tg);
    EXPECT_EQ(row.color[3], 255u * 512 + 255);
    // A flat height map: bump mapping is the environment map.
    BumpSpan(s, tg);
    EXPECT_EQ(row.color[3], 255u * 512 + 255);
    // The texture at 0x80 halves every byte of the environment texel.
    DoubleTextureSpan(s, tg);
    EXPECT_EQ(row.color[3], 0x00007F7Fu);  // 0x0001FEFF halved per byte

    // Heights rising to the right by 2 per texel around (100, 40) and by 5 per row: the
    // horizontal difference (4) moves the row of the lookup, the vertical one (10) the column.
    const uint32_t t = 40 * 512 + 100;
    bump[t - 1] = 10, bump[t + 1] = 14, bump[t - 512] = 20, bump[t + 512] = 30;
    BumpSpan(s, tg);
    EXPECT_EQ(row.color[0], (255u + 4) * 512 + (255 + 10));
}

TEST(Spans, ModulatingWordsGivesTheBytesOfModulatingPackedPixels)
{
    // The lit textured span multiplies the texel's channels by the colour's without packing
    // either to bytes first: the colour must be rounded and limited as PackColor does it,
    // for values far outside 0..255 and NaN too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {-1e10f, -300.0f, -0.5f,  0.49f,  0.5f,     1.5f,  127.5f,
                            254.5f, 255.49f, 255.5f, 300.0f, 40000.0f, 1e10f, nan};
    const uint32_t texels[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF01FEu, 0x12345678u};
    for (uint32_t texel : texels) {
        const __m128i texelWords = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int32_t(texel)));
        for (float v : values) {
            const Float4 colour{v, 255.0f - v, 2.0f * v, 0.25f * v};
            EXPECT_EQ(ModulateWords(texelWords, ColorWords(colour)),
                      ModulateBytes(texel, PackColor(colour)))
                << std::hex << texel << " " << v;
        }
    }
}
