#pragma once
// Text drawn with the built-in 8 x 16 font straight into 32-bit bitmaps. The cell grows and
// shrinks with the menu: rows are dropped or repeated evenly to reach the glyph height, and
// on tall views a column-repeat mask doubles every second glyph column (8 -> 12 pixels).
#include <cstddef>
#include <cstdint>
#include <string_view>

// A view of a 32-bit bitmap: `height` rows of `width` pixels, row 0 at the top. Pixels are
// bytes blue, green, red and an unshown fourth byte. Does not own the pixels.
struct Bitmap32 {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// How a glyph is stretched into its cell.
struct FontCell {
    uint16_t width = 8;            // pixel columns per character (8, or 12 on tall views)
    uint16_t repeatMask = 0x00FF;  // bit k set: pixel column k moves on to the next glyph column
    uint16_t glyphHeight = 16;     // pixel rows per character
};

// The cells of the natural and the tall layout (the glyph height is set from the menu).
inline constexpr FontCell kNarrowCell{8, 0x00FF, 16};
inline constexpr FontCell kWideCell{12, 0x0B6D, 16};

// Line separator inside label and value texts: drawing stops there as at the end.
inline constexpr char kLineBreak = '\1';

// Draws `text` up to its end, a 0 byte or a kLineBreak, the first cell's top-left corner at
// (x, y), ink pixels set to `colour` and the rest of the cell left as it was. Returns the
// index of the byte that ended the line (text.size() at the end). Nothing is drawn when y
// is negative. Pixels outside the bitmap are skipped. Bytes outside printable ASCII are
// drawn as '?'.
size_t DrawText(Bitmap32 target, int32_t x, int32_t y, std::string_view text, uint32_t colour,
                const FontCell& cell);

// The glyph row drawn at pixel row r of a cell of `glyphHeight` rows: trunc(r * 16 / h).
inline int GlyphRowForPixelRow(int r, int glyphHeight) { return r * 16 / glyphHeight; }

// Fills `count` pixels with one value (clears of text areas and panels).
void FillPixels(uint32_t* pixels, size_t count, uint32_t value);
