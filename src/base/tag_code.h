#pragma once
// A TagCode names a mode or an option by up to four ASCII characters packed into 32 bits:
// the characters in memory order, shorter tags padded with zero bytes ("max" is the bytes
// m, a, x, 0 read as one little-endian value). Routines take and keep such tags instead of
// small integers, so a mode reads the same in every layer.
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
inline constexpr TagCode kAll = MakeTag("alla");          // allocate every mesh array
inline constexpr TagCode kFreeAll = MakeTag("frea");      // release every mesh array
inline constexpr TagCode kNotPrimary = MakeTag("notp");   // release derived arrays only
inline constexpr TagCode kFirst = MakeTag("firs");        // derived arrays are fresh: keep them
inline constexpr TagCode kMax = MakeTag("max");           // as many threads as processors
inline constexpr TagCode kIndexOnly = MakeTag("3333");    // DetectChunks: vertex-face index only
inline constexpr TagCode kPeel = MakeTag("peel");
inline constexpr TagCode kIn = MakeTag("in");
inline constexpr TagCode kInsideVertices = MakeTag("iv");
inline constexpr TagCode kInsideChunk = MakeTag("ic");
inline constexpr TagCode kChunk = MakeTag("chun");
inline constexpr TagCode kTessInnerVertices = MakeTag("tiv");
}  // namespace tags
