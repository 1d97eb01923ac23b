// Pictures into the texture: every picture of the test data, checked texel by texel against
// the colours its README's pattern formulas give and, where the tests have SDL, against SDL's
// own BMP decoding; small made BMPs for the edge cases; and every cut of them, which must be
// refused or give the whole picture's texture, never reading past the end (the suite's
// sanitizer run watches the exact-size copies).
#include "texture/picture_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "texture/texture_maps.h"

#if VESKARO_TEST_SDL
#include <SDL.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using Texels = std::vector<uint32_t>;

// The file's bytes, or empty when it is missing (the caller fails: the data is part of the
// repository, a missing file is a broken checkout).
Bytes ReadPicture(const std::string& name)
{
    std::ifstream in(std::string(VESKARO_DATA_DIR) + "/pictures/" + name, std::ios::binary);
    if (!in)
        return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A texture whose every texel differs from its neighbours and from anything a picture gives
// here, so that any texel a load changes, or fails to change, shows. An exact-size heap array:
// a write past the last texel meets the sanitizer's redzone.
Texels MarkedTexture()
{
    Texels t(static_cast<size_t>(kTexelCount));
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = uint32_t(i) * 2654435761u | 0x01000000u;
    return t;
}

// --- The pattern formulas of tests/data/README.md: colour 0xRRGGBB of pixel (x, y), y from
// the top of the picture as viewed.
enum class Pattern { kA, kP8, kP8w, kP8c, kPal100, kP4 };

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
uint32_t PaletteC(uint32_t i) { return Rgb(17 * (i % 16), 17 * (i / 16), 255 - i); }

uint32_t PatternColour(Pattern p, uint32_t x, uint32_t y)
{
    static constexpr uint32_t kP4Table[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    switch (p) {
    case Pattern::kA: return Rgb(x % 256, y % 256, 64 * (x / 256 % 2) + 128 * (y / 256 % 2));
    case Pattern::kP8: return PaletteC(x / 16 + 16 * (y / 16));
    case Pattern::kP8w: return PaletteC(16 * x / 510 + 16 * (y / 16));
    case Pattern::kP8c: return PaletteC(16 * x / 600 + 16 * (16 * y / 520));
    case Pattern::kPal100:
        return x / 26 < 10 && y / 26 < 10 ? PaletteC(x / 26 + 10 * (y / 26)) : PaletteC(0);
    case Pattern::kP4: return kP4Table[x / 128 + 4 * (y / 128)];
    }
    return 0;
}

#if VESKARO_TEST_SDL
// SDL's decoding of a BMP: 0xRRGGBB per pixel, top row first; empty when SDL refuses it.
Texels DecodeWithSdl(const Bytes& file, int& width, int& height)
{
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
    if (!loaded)
        return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb)
        return {};
    width = argb->w;
    height = argb->h;
    Texels colours(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < width; ++x)
            colours[size_t(y) * size_t(width) + size_t(x)] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(argb);
    return colours;
}
#endif

enum class Family { kPalette, kDirect, kRaw };

struct DataPicture {
    const char* name;
    Family family;
    Pattern pattern;
    uint32_t width, height;
    bool alpha = false;  // 32 bits: the fourth byte is 255 - ((x + y) mod 128)
};

// The picture pixel (x, y) a texel shows, when the picture covers it.
bool PixelOfTexel(const DataPicture& p, uint32_t u, uint32_t v, uint32_t& x, uint32_t& y)
{
    uint32_t r = 0, c = 0;  // file row (the bottom row of a BMP first) and column
    switch (p.family) {
    case Family::kRaw: x = u, y = v; return true;
    case Family::kPalette: r = v, c = u; break;
    case Family::kDirect: r = 511 - v, c = 511 - u; break;
    }
    if (r >= p.height || c >= p.width)
        return false;
    x = c;
    y = p.height - 1 - r;
    return true;
}

}  // namespace

TEST(PictureImport, EveryUsablePictureOfTheDataLandsWhereItBelongs)
{
    const DataPicture pictures[] = {
        {"win24_512x512.bmp", Family::kDirect, Pattern::kA, 512, 512},
        {"win32_512x512.bmp", Family::kDirect, Pattern::kA, 512, 512, true},
        {"win24_37x37.bmp", Family::kDirect, Pattern::kA, 37, 37},
        {"os2_24_256x256.bmp", Family::kDirect, Pattern::kA, 256, 256},
        {"win8_256x256.bmp", Family::kPalette, Pattern::kP8, 256, 256},
        {"os2_8_256x256.bmp", Family::kPalette, Pattern::kP8, 256, 256},
        {"win8_510x256.bmp", Family::kPalette, Pattern::kP8w, 510, 256},
        {"win8_600x520.bmp", Family::kPalette, Pattern::kP8c, 600, 520},
        {"win8_pal100_256x256.bmp", Family::kPalette, Pattern::kPal100, 256, 256},
        {"win4_512x512.bmp", Family::kPalette, Pattern::kP4, 512, 512},
        {"raw_512x512.raw", Family::kRaw, Pattern::kA, 512, 512},
    };
    for (const DataPicture& p : pictures) {
        SCOPED_TRACE(p.name);
        const Bytes file = ReadPicture(p.name);
        ASSERT_FALSE(file.empty()) << "test picture missing under " << VESKARO_DATA_DIR;
        const bool isBmp = p.family != Family::kRaw;
        // The oracles: the pattern formula always, SDL's decoding of a BMP where there is SDL.
        // A RAW file's bytes go in file order into the blue, green and red places of a texel;
        // the data's RAW files hold red, green, blue, so red and blue come out exchanged.
        std::vector<std::function<uint32_t(uint32_t, uint32_t)>> oracles = {
            [&p, isBmp](uint32_t x, uint32_t y) {
                const uint32_t rgb = PatternColour(p.pattern, x, y);
                return isBmp ? rgb : (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
            }};
#if VESKARO_TEST_SDL
        int sdlWidth = 0, sdlHeight = 0;
        const Texels sdl = isBmp ? DecodeWithSdl(file, sdlWidth, sdlHeight) : Texels();
        if (isBmp) {
            ASSERT_FALSE(sdl.empty()) << SDL_GetError();
            ASSERT_EQ(uint32_t(sdlWidth), p.width);
            ASSERT_EQ(uint32_t(sdlHeight), p.height);
            oracles.push_back([&sdl, &p](uint32_t x, uint32_t y) { return sdl[y * p.width + x]; });
        }
#endif
        const Texels before = MarkedTexture();
        Texels texture = before;
        const PictureStatus status = LoadTexturePicture(texture, file);
        ASSERT_TRUE(status.Ok()) << status.failure;

        // Every texel: the picture's colour where it lands, the old texel everywhere else.
        size_t wrong = 0;
        std::string first;
        for (uint32_t v = 0; v < 512; ++v) {
            for (uint32_t u = 0; u < 512; ++u) {
                const uint32_t texel = texture[v * 512 + u];
                uint32_t x = 0, y = 0;
                bool bad = false;
                uint32_t expected = 0;  // the first value the texel should have had
                auto expect = [&](bool good, uint32_t value) {
                    if (!good && !bad) {
                        bad = true;
                        expected = value;
                    }
                };
                if (!PixelOfTexel(p, u, v, x, y)) {
                    expect(texel == before[v * 512 + u], before[v * 512 + u]);
                } else {
                    for (const auto& oracle : oracles)
                        expect((texel & 0xFFFFFF) == oracle(x, y), oracle(x, y));
                    // The fourth byte: zero from RAW, the file's own from a 32-bit pixel.
                    const uint32_t fourth = texel >> 24;
                    if (p.family == Family::kRaw)
                        expect(fourth == 0, texel & 0xFFFFFF);
                    if (p.alpha)
                        expect(fourth == 255 - (x + y) % 128,
                               (255 - (x + y) % 128) << 24 | (texel & 0xFFFFFF));
                }
                if (bad && wrong++ == 0)
                    first = "texel (" + std::to_string(u) + ", " + std::to_string(v) + ") is " +
                            std::to_string(texel) + ", expected " + std::to_string(expected);
            }
        }
        EXPECT_EQ(wrong, 0u) << first;
    }
}

TEST(PictureImport, RefusedPicturesOfTheDataLeaveTheTextureAndSayWhy)
{
    struct Case {
        const char* name;
        const char* reason;  // a part of the text
    };
    const Case cases[] = {
        {"win1_256x256.bmp", "1 bit"},
        {"win8rle_256x256.bmp", "compressed"},
        {"raw_512x512_short.raw", "RAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ReadPicture(c.name);
        ASSERT_FALSE(file.empty()) << "test picture missing under " << VESKARO_DATA_DIR;
        const Texels before = MarkedTexture();
        Texels texture = before;
        const PictureStatus status = LoadTexturePicture(texture, file);
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(std::string(status.failure).find(c.reason), std::string::npos) << status.failure;
        EXPECT_TRUE(texture == before);
    }
}

namespace {

// A BMP made to order. Palette entry k is blue k, green 2k + 1, red 255 - k and, in a
// Windows palette, a fourth byte 0xA0 + k (mod 256).
struct MadeBmp {
    uint32_t headerBytes = 40;  // 12: OS/2
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    int64_t gapBytes = 0;     // bytes between palette and pixels
    int64_t dataOffset = -1;  // -1: right after the palette and the gap
    Bytes pixels;             // the stored rows, padded
};

uint32_t MadeEntry(uint32_t k, bool windows)
{
    const uint32_t rgb = Rgb(255 - k, (2 * k + 1) & 0xFF, k);
    return windows ? ((0xA0 + k) & 0xFF) << 24 | rgb : rgb;
}

Bytes Build(const MadeBmp& m)
{
    const bool windows = m.headerBytes >= 40;
    // The colours used, else every entry the depth allows.
    const int64_t entries =
        m.coloursUsed != 0 ? m.coloursUsed : (m.bits <= 8 ? int64_t(1) << m.bits : 0);
    Bytes b(14 + m.headerBytes, 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(14, m.headerBytes, 4);
    if (windows) {
        put(18, uint32_t(m.width), 4);
        put(22, uint32_t(m.height), 4);
        put(26, 1, 2);
        put(28, m.bits, 2);
        put(30, m.compression, 4);
        put(46, m.coloursUsed, 4);
    } else {
        put(18, uint32_t(m.width), 2);
        put(20, uint32_t(m.height), 2);
        put(22, 1, 2);
        put(24, m.bits, 2);
    }
    for (int64_t k = 0; k < entries; ++k) {
        const uint32_t e = MadeEntry(uint32_t(k), windows);
        for (int i = 0; i < (windows ? 4 : 3); ++i)
            b.push_back(uint8_t(e >> (8 * i)));
    }
    b.insert(b.end(), size_t(m.gapBytes), 0xEE);
    put(10, uint32_t(m.dataOffset >= 0 ? m.dataOffset : int64_t(b.size())), 4);
    b.insert(b.end(), m.pixels.begin(), m.pixels.end());
    put(2, uint32_t(b.size()), 4);
    return b;
}

// Stored rows of `width` pixels of `bits` each, padded to 4 bytes with 0xEE, from the bytes a
// function gives for each row (its pixel bytes).
Bytes Rows(uint32_t height, uint32_t width, uint32_t bits,
           const std::function<Bytes(uint32_t)>& row)
{
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    Bytes out;
    for (uint32_t r = 0; r < height; ++r) {
        Bytes bytes = row(r);
        bytes.resize(stride, 0xEE);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Probe {
    uint32_t u, v;
    int64_t texel;  // kKept: the texel is as it was
};
constexpr int64_t kKept = -1;

struct MadeCase {
    const char* name;
    MadeBmp bmp;
    std::vector<Probe> probes;
};

std::vector<MadeCase> UsableMadeCases()
{
    std::vector<MadeCase> cases;
    {
        // The left pixel of a 4-bit byte is its high nibble; an odd width leaves the last
        // byte's low nibble unused.
        MadeBmp m;
        m.bits = 4;
        m.width = 3;
        m.height = 2;
        m.pixels = Rows(2, 3, 4, [](uint32_t r) {
            return r == 0 ? Bytes{0x12, 0x3F} : Bytes{0xAB, 0xCF};
        });
        cases.push_back({"4-bit nibble order",
                         m,
                         {{0, 0, MadeEntry(1, true)},
                          {1, 0, MadeEntry(2, true)},
                          {2, 0, MadeEntry(3, true)},
                          {3, 0, kKept},
                          {0, 1, MadeEntry(10, true)},
                          {2, 1, MadeEntry(12, true)},
                          {0, 2, kKept}}});
    }
    {
        // 510 pixels of one byte: every row is followed by 2 bytes of padding.
        MadeBmp m;
        m.bits = 8;
        m.width = 510;
        m.height = 3;
        m.pixels = Rows(3, 510, 8, [](uint32_t r) {
            Bytes row(510);
            for (uint32_t c = 0; c < 510; ++c)
                row[c] = uint8_t(r * 7 + c);
            return row;
        });
        cases.push_back({"8-bit 510 wide, padded rows",
                         m,
                         {{0, 0, MadeEntry(0, true)},
                          {509, 0, MadeEntry(509 & 0xFF, true)},
                          {510, 0, kKept},
                          {0, 1, MadeEntry(7, true)},
                          {509, 2, MadeEntry((14 + 509) & 0xFF, true)},
                          {0, 3, kKept}}});
    }
    {
        // A palette of 100 entries: the pixels start at 454, in a file far shorter than the
        // 1078 bytes of a full palette. Indices past the palette give black.
        MadeBmp m;
        m.bits = 8;
        m.width = 4;
        m.height = 2;
        m.coloursUsed = 100;
        m.pixels = Rows(2, 4, 8, [](uint32_t r) {
            return r == 0 ? Bytes{0, 99, 100, 255} : Bytes{5, 6, 7, 8};
        });
        cases.push_back({"100 colours, pixels at the file's offset",
                         m,
                         {{0, 0, MadeEntry(0, true)},
                          {1, 0, MadeEntry(99, true)},
                          {2, 0, 0},
                          {3, 0, 0},
                          {3, 1, MadeEntry(8, true)}}});
    }
    {
        // Bytes between the header and the pixels: the offset field says where they start.
        MadeBmp m;
        m.width = 2;
        m.height = 1;
        m.gapBytes = 10;
        m.pixels = Rows(1, 2, 24, [](uint32_t) { return Bytes{1, 2, 3, 4, 5, 6}; });
        cases.push_back(
            {"24-bit after a gap, backwards from the last texel",
             m,
             {{511, 511, 0x030201}, {510, 511, 0x060504}, {509, 511, kKept}, {511, 510, kKept}}});
    }
    {
        MadeBmp m;
        m.bits = 32;
        m.width = 2;
        m.height = 2;
        m.pixels = Rows(2, 2, 32,
                        [](uint32_t r) { return Bytes{1, 2, 3, uint8_t(0x80 + r), 5, 6, 7, 8}; });
        cases.push_back({"32-bit copied whole",
                         m,
                         {{511, 511, 0x80030201}, {510, 511, 0x08070605}, {511, 510, 0x81030201}}});
    }
    {
        MadeBmp m;
        m.headerBytes = 12;
        m.bits = 8;
        m.width = 2;
        m.height = 2;
        m.pixels = Rows(2, 2, 8, [](uint32_t r) { return Bytes{uint8_t(r), 200}; });
        cases.push_back({"OS/2 8-bit, 3-byte palette",
                         m,
                         {{0, 0, MadeEntry(0, false)},
                          {1, 0, MadeEntry(200, false)},
                          {0, 1, MadeEntry(1, false)}}});
    }
    {
        MadeBmp m;
        m.headerBytes = 12;
        m.width = 1;
        m.height = 2;
        m.pixels = Rows(2, 1, 24, [](uint32_t r) { return Bytes{9, 8, uint8_t(7 + r)}; });
        cases.push_back(
            {"OS/2 24-bit", m, {{511, 511, 0x070809}, {511, 510, 0x080809}, {510, 511, kKept}}});
    }
    {
        // A newer Windows header of 124 bytes: the pixels follow it at the offset it gives.
        MadeBmp m;
        m.headerBytes = 124;
        m.pixels = Rows(1, 1, 24, [](uint32_t) { return Bytes{0x10, 0x20, 0x30}; });
        cases.push_back({"124-byte Windows header", m, {{511, 511, 0x302010}, {510, 511, kKept}}});
    }
    return cases;
}

}  // namespace

TEST(PictureImport, MadeBmpsLandTexelForTexel)
{
    for (const MadeCase& c : UsableMadeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = Build(c.bmp);
        const Texels before = MarkedTexture();
        Texels texture = before;
        const PictureStatus status = LoadTexturePicture(texture, file);
        ASSERT_TRUE(status.Ok()) << status.failure;
        for (const Probe& p : c.probes) {
            const size_t i = size_t(p.v) * 512 + p.u;
            EXPECT_EQ(texture[i], p.texel == kKept ? before[i] : uint32_t(p.texel))
                << p.u << ", " << p.v;
        }
    }
}

TEST(PictureImport, RefusedMadeFilesLeaveTheTextureAndSayWhy)
{
    auto withPixels = [](MadeBmp m) {
        m.pixels = Rows(uint32_t(m.height < 0 ? -m.height : m.height), uint32_t(m.width), m.bits,
                        [&m](uint32_t) { return Bytes(size_t(m.width) * m.bits / 8 + 1, 1); });
        return m;
    };
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;  // a part of the text
    };
    MadeBmp rle;
    rle.bits = 8;
    rle.width = rle.height = 4;
    rle.compression = 1;
    MadeBmp topDown;
    topDown.width = 2;
    topDown.height = -2;
    MadeBmp oneBit;
    oneBit.bits = 1;
    oneBit.width = oneBit.height = 8;
    MadeBmp sixteen;
    sixteen.bits = 16;
    sixteen.width = sixteen.height = 2;
    MadeBmp oddHeader;
    oddHeader.headerBytes = 20;
    MadeBmp tooManyColours;
    tooManyColours.bits = 4;
    tooManyColours.width = tooManyColours.height = 2;
    tooManyColours.coloursUsed = 17;
    MadeBmp offsetInPalette;
    offsetInPalette.bits = 8;
    offsetInPalette.width = offsetInPalette.height = 2;
    offsetInPalette.dataOffset = 54 + 1024 - 4;
    MadeBmp offsetPastEnd;
    offsetPastEnd.dataOffset = 1000;
    MadeBmp noWidth;
    noWidth.width = 0;
    MadeBmp shortRows;
    shortRows.width = shortRows.height = 2;
    Bytes cutRows = Build(withPixels(shortRows));
    cutRows.resize(cutRows.size() - 4);  // the last row's 6 pixel bytes less 2 and its padding
    // A file starting "BM" is never taken as RAW, however long.
    Bytes bmLongEnough(kRawPictureBytes + 2, 0);
    bmLongEnough[0] = 'B';
    bmLongEnough[1] = 'M';

    const Case cases[] = {
        {"RLE8", Build(withPixels(rle)), "compressed"},
        {"negative height", Build(withPixels(topDown)), "top-down"},
        {"1 bit", Build(withPixels(oneBit)), "1 bit"},
        {"16 bits", Build(withPixels(sixteen)), "depth"},
        {"20-byte header", Build(oddHeader), "header"},
        {"17 colours in 4 bits", Build(withPixels(tooManyColours)), "palette"},
        {"offset inside the palette", Build(withPixels(offsetInPalette)), "inside"},
        {"offset past the end", Build(withPixels(offsetPastEnd)), "past the end"},
        {"width 0", Build(noWidth), "without pixels"},
        {"last row cut", cutRows, "past the end"},
        {"BM of RAW size", bmLongEnough, "header"},
        {"RAW one byte short", Bytes(kRawPictureBytes - 1, 7), "RAW"},
        {"empty file", Bytes(), "RAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texels before = MarkedTexture();
        Texels texture = before;
        const PictureStatus status = LoadTexturePicture(texture, c.file);
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(std::string(status.failure).find(c.reason), std::string::npos) << status.failure;
        EXPECT_TRUE(texture == before);
    }
}

TEST(PictureImport, AFileCutAtAnyLengthIsRefusedOrGivesTheWholePicture)
{
    for (const MadeCase& c : UsableMadeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = Build(c.bmp);
        const Texels before = MarkedTexture();
        Texels whole = before;
        ASSERT_TRUE(LoadTexturePicture(whole, file).Ok());
        size_t shortestUsed = file.size();
        Texels texture;
        for (size_t n = 0; n < file.size(); ++n) {
            // An exact-size copy: a read past its end meets the sanitizer's redzone.
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
            texture = before;
            const PictureStatus status = LoadTexturePicture(texture, cut);
            if (status.Ok()) {
                shortestUsed = std::min(shortestUsed, n);
                ASSERT_TRUE(texture == whole) << "cut at " << n;
            } else {
                ASSERT_TRUE(texture == before) << "cut at " << n;
            }
        }
        // Only the last row's padding may go missing.
        EXPECT_GE(shortestUsed + 3, file.size());
    }
}
