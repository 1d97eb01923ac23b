#pragma once
// Pictures as the texture (the X key): BMP files of 4, 8, 24 and 32 bits per pixel,
// uncompressed, with a Windows (40 bytes or more) or an OS/2 (12 bytes) header, and RAW files
// of 512 x 512 pixels of 3 bytes. A file starting "BM" is a BMP, anything else is RAW.
//
// Where a picture lands. File row r is the r-th row stored (BMP stores the bottom row of the
// picture first), file column c counts from the left; at most 512 rows and 512 columns are
// taken, and texels outside a smaller picture keep their contents.
// - Palette pictures (4 and 8 bits): file pixel (r, c) goes to texel (u = c, v = r), so the
//   picture sits in the top-left corner, upside down as it is viewed. A 4-bit byte holds
//   the left pixel in its high nibble. The texel is the palette entry: blue, green, red and,
//   for a Windows palette, the entry's fourth byte (0 for OS/2's 3-byte entries). An index
//   beyond the palette's entries gives black.
// - Direct-colour pictures (24 and 32 bits): file pixel (r, c) goes to texel
//   262143 - (r * 512 + c), written backwards from the last texel: a 512 x 512 picture shows
//   upright but mirrored left to right, a smaller one lands in the bottom-right corner. A
//   24-bit pixel gives blue, green, red and a fourth byte 0; a 32-bit pixel is copied whole.
//   note: the two families thus place the same image rotated by 180 degrees against each
//   other.
// - RAW: texel k is file bytes 3k, 3k + 1, 3k + 2 (blue, green, red) and a zero byte; bytes
//   beyond 786,432 are ignored.
//
// A BMP is used only when every byte its conversion reads lies inside the file: the header,
// the palette it declares (all 2^bits entries, or the Windows colours-used count) and, at the
// file's own pixel-data offset, the taken rows at the BMP row stride (pixel bytes rounded up
// to 4). Everything is checked before the first texel changes.
#include <cstdint>
#include <span>

// The outcome of an import: null on success, else a short static text saying why the picture
// was not used (for the status line).
struct PictureStatus {
    const char* failure = nullptr;
    bool Ok() const { return failure == nullptr; }
};

// The size of a RAW picture: 512 x 512 pixels of 3 bytes. A shorter file is refused.
inline constexpr uint64_t kRawPictureBytes = 512 * 512 * 3;

// Converts the picture in `file` into `texture` (512 x 512 texels, texel (u, v) at
// v * 512 + u) in place. A picture that cannot be used leaves every texel as it was and says
// why. The caller refreshes the small texture (and whatever else follows the texture).
PictureStatus LoadTexturePicture(std::span<uint32_t> texture, std::span<const uint8_t> file);
