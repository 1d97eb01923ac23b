/*
 * Fills the texture with simple patterns, scrolls it, and derives the small texture and the bump
 * map from it. Each Fill function ends with RefreshSmallTexture, so the small copy follows the new
 * texels. The bump map is not rebuilt by them; the caller runs BuildBumpMap afterwards when the
 * heights should follow the texture.
 */
#include "texture/texture_maps.h"

#include <algorithm>
#include <cstring>

#include "base/random.h"

void InitTextureMaps(TextureMaps& maps, Random& random)
{
    maps.texture.Reset(kTexelCount);
    maps.smallTexture.Reset(kSmallTextureSize * kSmallTextureSize);
    maps.bumpMap.Reset(kTexelCount);
    maps.content = TextureContent::kStripes;
    maps.bumpsSource = BumpsSource::kRandom;
    // The texture is still unfilled here, which does no harm because the random source set above
    // does not read it.
    BuildBumpMap(maps, random);
    FillStripes(maps);
}

void FillStripes(TextureMaps& maps)
{
    uint32_t* texel = maps.texture.data();
    // Bit 4 of the index flips every 16 texels. A row is a multiple of 32 texels long, so the
    // stripes line up as vertical bands.
    for (int32_t i = 0; i < kTexelCount; ++i)
        texel[i] = ((i >> 4) & 1) ? 0x00FF140Au : 0xFFFFFFFFu;
    RefreshSmallTexture(maps);
}

void FillXorPattern(TextureMaps& maps)
{
    uint32_t* texel = maps.texture.data();
    // The mask repeats the pattern every 256 texels, and the multiplication copies the value into
    // blue, green and red, leaving the fourth byte 0.
    for (int32_t v = 0; v < kTextureSize; ++v)
        for (int32_t u = 0; u < kTextureSize; ++u)
            texel[v * kTextureSize + u] = uint32_t((u ^ v) & 0xFF) * 0x010101u;
    RefreshSmallTexture(maps);
}

void FillWhite(TextureMaps& maps)
{
    std::fill(maps.texture.begin(), maps.texture.end(), 0xFFFFFFFFu);
    RefreshSmallTexture(maps);
}

// Copies the top-left corner texel for texel; nothing is scaled down.
void RefreshSmallTexture(TextureMaps& maps)
{
    for (int32_t r = 0; r < kSmallTextureSize; ++r)
        CopyElements(maps.smallTexture.data() + r * kSmallTextureSize,
                     maps.texture.data() + r * kTextureSize, kSmallTextureSize);
}

void BuildBumpMap(TextureMaps& maps, Random& random)
{
    uint8_t* h = maps.bumpMap.data();
    if (maps.bumpsSource == BumpsSource::kTextureDependent) {
        const uint32_t* texel = maps.texture.data();
        for (int32_t i = 0; i < kTexelCount; ++i) {
            const uint32_t t = texel[i];
            const uint64_t sum = (t & 0xFF) + ((t >> 8) & 0xFF) + ((t >> 16) & 0xFF);
            // note: not an exact division by 3: a positive multiple of 3 comes out one
            // less, so white is 254 like the highest random height.
            h[i] = uint8_t((sum * 0x55555555u) >> 32);
        }
    } else {
        for (int32_t i = 0; i < kTexelCount; ++i)
            h[i] = uint8_t(RandomRange(random, 0, 255));
    }
    // In place, in index order: the left and upper neighbours already hold this pass's
    // values. The wrap is linear over the whole map, so row 0 and row 511 are neighbours.
    constexpr int32_t kMask = kTexelCount - 1;
    // Each pass smooths the heights further, and the shift rounds every average down.
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t i = 0; i < kTexelCount; ++i)
            h[i] = uint8_t((h[(i - 1) & kMask] + h[(i + 1) & kMask] +
                            h[(i - kTextureSize) & kMask] + h[(i + kTextureSize) & kMask]) >>
                           2);
}

void ShiftTexture(TextureMaps& maps, int32_t dx, int32_t dy)
{
    // The clamp keeps at least one row and column to move, so the byte counts below stay positive.
    dx = std::clamp(dx, -(kTextureSize - 1), kTextureSize - 1);
    dy = std::clamp(dy, -(kTextureSize - 1), kTextureSize - 1);
    uint32_t* t = maps.texture.data();
    const int32_t rowShift = kTextureSize * (dy < 0 ? -dy : dy);
    if (dy > 0)
        std::memmove(t, t + rowShift, size_t(kTexelCount - rowShift) * 4);
    else if (dy < 0)
        std::memmove(t + rowShift, t, size_t(kTexelCount - rowShift) * 4);
    // Positive dx moves the picture left. With dx = 5 column 5 lands in column 0, and columns 507
    // to 511 keep their old texels. The ranges overlap, hence memmove.
    for (int32_t v = 0; v < kTextureSize && dx != 0; ++v) {
        uint32_t* row = t + v * kTextureSize;
        if (dx > 0)
            std::memmove(row, row + dx, size_t(kTextureSize - dx) * 4);
        else
            std::memmove(row - dx, row, size_t(kTextureSize + dx) * 4);
    }
}
