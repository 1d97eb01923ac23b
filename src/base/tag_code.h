#pragma once
// A TagCode names a value by up to four ASCII characters packed into 32 bits: the
// characters in memory order, shorter tags padded with zero bytes ("max" is the bytes m, a,
// x, 0 read as one little-endian value). The thread count "max" is the one left: it passes
// through an int argument that otherwise holds a count. Modes of routines are enums.
#include <cstdint>
#include <string_view>

using TagCode = uint32_t;

constexpr TagCode MakeTag(std::string_view text)
{
    TagCode tag = 0;
    for (size_t i = 0; i < text.size() && i < 4; ++i)
        tag |= TagCode(uint8_t(text[i])) << (8 * i);
    return tag;
}

namespace tags {
inline constexpr TagCode kMax = MakeTag("max");  // as many threads as processors
}  // namespace tags
