/*
 * Tests text drawing pixel by pixel on small canvases, with the font table itself as the
 * reference. The cell tests map canvas pixels back to a glyph row and column and compare them with
 * the bit Ink finds there. The remaining tests cover where a string ends and what happens to text
 * crossing the bitmap's edges.
 */
#include "ui/text.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/font_data.h"

namespace {

// A bitmap with a guard band around it, so writes outside the drawn area are caught.
struct Canvas {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    // The 64 spare pixels follow the last row and lie beyond the size Bitmap() reports, so a
    // change there means a write past the end.
    Canvas(int32_t w, int32_t h, uint32_t fill = 0)
        : width(w), height(h), pixels(size_t(w) * size_t(h) + 64, fill)
    {}
    Bitmap32 Bitmap() { return {pixels.data(), width, height}; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int Count(uint32_t colour) const
    {
        int n = 0;
        for (int i = 0; i < width * height; ++i)
            n += pixels[size_t(i)] == colour;
        return n;
    }
};

// Glyphs are stored from the space character on, so c must not be below 0x20. The high bit is the
// leftmost pixel: column 2 tests 0x80 >> 2 = 0x20.
bool Ink(char c, int glyphRow, int glyphColumn)
{
    return kFontGlyphs[c - 0x20][glyphRow] & (0x80 >> glyphColumn);
}

constexpr uint32_t kInk = 0xFFFFFFFF;
constexpr uint32_t kPaper = 0x00123456;

TEST(DrawText, NaturalCellCopiesTheGlyphOneToOneOverTheBackground)
{
    Canvas c(20, 20, kPaper);
    const size_t end = DrawText(c.Bitmap(), 2, 1, "A", kInk, kNarrowCell);
    EXPECT_EQ(end, 1u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inCell = x >= 2 && x < 10 && y >= 1 && y < 17;
            const bool ink = inCell && Ink('A', y - 1, x - 2);
            // The cell's background is never written: text is drawn over what is there.
            ASSERT_EQ(c.At(x, y), ink ? kInk : kPaper) << x << "," << y;
        }
}

TEST(DrawText, WideCellDoublesTheOddGlyphColumns)
{
    Canvas c(16, 16);
    DrawText(c.Bitmap(), 0, 0, "M", kInk, kWideCell);
    // Pixel column -> glyph column for the mask 0x0B6D: columns 1, 3, 5 and 7 twice.
    const int glyphColumn[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(c.At(x, y) == kInk, Ink('M', y, glyphColumn[x])) << x << "," << y;
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(c.At(12, y), 0u);
}

TEST(DrawText, ShortCellsDropGlyphRowsEvenly)
{
    // Pixel row r shows glyph row r * 16 / 10 rounded down: row 3 gives 4.8, so 4. Glyph rows 2,
    // 5, 7, 10, 13 and 15 are dropped.
    const int expected[10] = {0, 1, 3, 4, 6, 8, 9, 11, 12, 14};
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(GlyphRowForPixelRow(r, 10), expected[r]);
    // 17 rows: one glyph row is drawn twice and none is lost.
    std::vector<int> seen(16, 0);
    for (int r = 0; r < 17; ++r)
        ++seen[size_t(GlyphRowForPixelRow(r, 17))];
    // 17 counts spread over 16 rows with none at zero leave exactly one row counted twice.
    for (int g = 0; g < 16; ++g)
        EXPECT_GE(seen[size_t(g)], 1) << g;

    Canvas c(8, 12);
    FontCell shortCell = kNarrowCell;
    shortCell.glyphHeight = 10;
    DrawText(c.Bitmap(), 0, 0, "E", kInk, shortCell);
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.At(x, r) == kInk, Ink('E', expected[r], x)) << r;
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.At(x, 10), 0u);
}

TEST(DrawText, StopsAtLineBreakAndZeroAndSkipsNegativeRows)
{
    Canvas c(64, 20);
    EXPECT_EQ(DrawText(c.Bitmap(), 0, 0, std::string_view("AB\1CD", 5), kInk, kNarrowCell), 2u);
    Canvas two(64, 20);
    DrawText(two.Bitmap(), 0, 0, "AB", kInk, kNarrowCell);
    EXPECT_EQ(c.pixels, two.pixels);

    Canvas z(64, 20);
    // The length is explicit because a view built from the bare literal would already end at the
    // zero.
    EXPECT_EQ(DrawText(z.Bitmap(), 0, 0, std::string_view("A\0B", 3), kInk, kNarrowCell), 1u);

    Canvas above(64, 20);
    // Glyph rows 3 to 15 would land inside the bitmap, yet a negative start row drops the whole
    // text.
    DrawText(above.Bitmap(), 0, -3, "AB", kInk, kNarrowCell);
    EXPECT_EQ(above.Count(kInk), 0);
}

TEST(DrawText, NeverWritesOutsideTheBitmap)
{
    // Text running past the right and bottom edges, and starting left of the bitmap.
    Canvas c(20, 10);
    DrawText(c.Bitmap(), 13, 2, "WWWW", kInk, kWideCell);
    DrawText(c.Bitmap(), -5, 0, "MM", kInk, kNarrowCell);
    for (size_t i = size_t(c.width * c.height); i < c.pixels.size(); ++i)
        ASSERT_EQ(c.pixels[i], 0u);
    // Without this check, drawing nothing at all would pass.
    EXPECT_GT(c.Count(kInk), 0);
}

}  // namespace
