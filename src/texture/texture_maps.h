#pragma once
// The one texture every textured shading mode samples, and the maps derived from it: the
// 32 x 32 copy the "small texture mode" samples, and the 8-bit height map of bump shading.
//
// Texels are 32 bits, bytes blue, green, red and a fourth byte that is never shown; read as
// an integer a texel is 0x??RRGGBB. Texel (u, v) of the 512 x 512 map is at v * 512 + u.
// Generated contents set the fourth byte as each generator says; nothing may depend on it.
#include <cstdint>

#include "base/block.h"

struct Random;

inline constexpr int32_t kTextureSize = 512;
inline constexpr int32_t kTexelCount = kTextureSize * kTextureSize;
inline constexpr int32_t kSmallTextureSize = 32;

// The state of "texture content", in the command's order.
enum class TextureContent : uint8_t { kStripes = 0, kXor = 1, kMandelbrot = 2, kNone = 3 };
// The state of "bumps mode".
enum class BumpsSource : uint8_t { kRandom = 0, kTextureDependent = 1 };

struct TextureMaps {
    Block<uint32_t> texture;       // 512 x 512 texels
    Block<uint32_t> smallTexture;  // 32 x 32 texels: always the texture's top-left block
    Block<uint8_t> bumpMap;        // 512 x 512 heights 0..255
    // Compared with the low three bytes of a texel: 0xFFFFFF "white" (initial), 0 "black".
    uint32_t transparentColor = 0xFFFFFF;
    TextureContent content = TextureContent::kStripes;
    BumpsSource bumpsSource = BumpsSource::kRandom;
};

// Allocates the maps and gives them their start-up contents, in the start-up order: the bump
// map from random heights (drawn from `random`), then the stripes.
void InitTextureMaps(TextureMaps& maps, Random& random);

// Vertical stripes 16 texels wide: 0xFFFFFFFF where (u / 16) is even, 0x00FF140A (red) where
// it is odd. Refreshes the small texture.
void FillStripes(TextureMaps& maps);
// Grey levels (u XOR v) mod 256 in the three colour bytes, fourth byte 0. Refreshes the small
// texture.
void FillXorPattern(TextureMaps& maps);
// Every texel 0xFFFFFFFF. Refreshes the small texture.
void FillWhite(TextureMaps& maps);
// Copies the texture's top-left 32 x 32 block into the small texture, row by row.
void RefreshSmallTexture(TextureMaps& maps);

// Rebuilds the height map from maps.bumpsSource: the mean of the three colour bytes of each
// texel (computed as the high half of (B + G + R) * 0x55555555, so white gives 254), or
// random heights 0..254 drawn from `random`; then four in-place smoothing passes, each
// setting every height to the mean of its four neighbours (not itself), visiting the map in
// index order and wrapping linearly over the whole map.
void BuildBumpMap(TextureMaps& maps, Random& random);

// Moves the texture contents by dx columns and dy rows (positive values move the picture
// left and up, so the texture follows a right-button drag whose deltas are the previous
// minus the current mouse position). Rows first, then columns; nothing wraps: the rows and
// columns uncovered keep their old contents. Jumps beyond 511 texels are clamped to 511.
// The small texture and the bump map are left as they were.
void ShiftTexture(TextureMaps& maps, int32_t dx, int32_t dy);
