#include "ui/text.h"

#include <algorithm>

#include "ui/font_data.h"

size_t DrawText(Bitmap32 target, int32_t x, int32_t y, std::string_view text, uint32_t colour,
                const FontCell& cell)
{
    size_t end = 0;
    while (end < text.size() && text[end] != '\0' && text[end] != kLineBreak)
        ++end;
    // note: callers pass rows as signed 16-bit values (menu items scrolled above the top);
    // a negative row means the text is out of sight.
    if (y < 0 || cell.glyphHeight == 0)
        return end;
    const int rows = std::min<int>(cell.glyphHeight, target.height - y);
    for (size_t i = 0; i < end; ++i, x += cell.width) {
        uint8_t code = uint8_t(text[i]);
        if (code < kFirstGlyphCode || code > kLastGlyphCode)
            code = '?';
        if (x >= target.width)
            break;
        const uint8_t* glyph = kFontGlyphs[code - kFirstGlyphCode];
        for (int r = 0; r < rows; ++r) {
            const uint8_t bits = glyph[GlyphRowForPixelRow(r, cell.glyphHeight)];
            uint32_t* row = target.pixels + size_t(y + r) * size_t(target.width);
            int column = 0;  // glyph column, 0 = leftmost = the byte's top bit
            for (int k = 0; k < cell.width; ++k) {
                const int px = x + k;
                if ((bits << column) & 0x80 && px >= 0 && px < target.width)
                    row[px] = colour;
                if (cell.repeatMask >> k & 1)
                    ++column;
            }
        }
    }
    return end;
}

void FillPixels(uint32_t* pixels, size_t count, uint32_t value)
{
    std::fill_n(pixels, count, value);
}
