#include "texture/picture_import.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "texture/texture_maps.h"

namespace {

// note: every offset and size below is computed in 64 bits from fields of up to 32 bits, so
// no sum or product can wrap (the largest, (512 - 1) * stride with a stride below 2^37, stays
// below 2^46).

constexpr uint64_t kFileHeaderBytes = 14;  // "BM", file size, reserved, pixel-data offset
constexpr uint64_t kOs2HeaderBytes = 12;
constexpr uint64_t kWindowsHeaderBytes = 40;

// Little-endian fields the caller has checked to lie inside `file`.
uint32_t LoadU16(std::span<const uint8_t> file, uint64_t at)
{
    assert(at + 2 <= file.size());
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8;
}
uint32_t LoadU32(std::span<const uint8_t> file, uint64_t at)
{
    assert(at + 4 <= file.size());
    return LoadU16(file, at) | LoadU16(file, at + 2) << 16;
}

// What the conversion of a BMP needs, every extent already checked against the file.
struct BmpLayout {
    uint32_t bitsPerPixel = 0;
    uint32_t takenWidth = 0, takenHeight = 0;  // at most 512 each
    uint64_t paletteStart = 0;
    uint32_t paletteEntries = 0;     // at most 256
    uint32_t paletteEntryBytes = 0;  // 4 (Windows) or 3 (OS/2)
    uint64_t pixelStart = 0;
    uint64_t stride = 0;  // bytes per stored row, a multiple of 4
};

PictureStatus ReadBmpLayout(BmpLayout& out, std::span<const uint8_t> file)
{
    const uint64_t size = file.size();
    if (size < kFileHeaderBytes + 4)
        return {"BMP header cut short"};
    const uint64_t headerBytes = LoadU32(file, 14);
    // The header's own size tells the two kinds apart. note: for every well-formed file this
    // agrees with the byte at offset 24, zero in a Windows header (the third byte of the
    // height) and the bit count in an OS/2 one; a Windows header where it is not zero has a
    // negative or a huge height, refused below.
    const bool windows = headerBytes >= kWindowsHeaderBytes;
    if (!windows && headerBytes != kOs2HeaderBytes)
        return {"unknown BMP header"};
    if (size < kFileHeaderBytes + (windows ? kWindowsHeaderBytes : kOs2HeaderBytes))
        return {"BMP header cut short"};

    int64_t width = 0, height = 0;
    uint32_t coloursUsed = 0;
    if (windows) {
        width = int32_t(LoadU32(file, 18));
        height = int32_t(LoadU32(file, 22));
        out.bitsPerPixel = LoadU16(file, 28);
        if (LoadU32(file, 30) != 0)  // run-length or bit-field pixels
            return {"compressed BMP"};
        coloursUsed = LoadU32(file, 46);
        out.paletteEntryBytes = 4;
    } else {
        width = LoadU16(file, 18);
        height = LoadU16(file, 20);
        out.bitsPerPixel = LoadU16(file, 24);
        out.paletteEntryBytes = 3;
    }
    if (height < 0)
        return {"top-down BMP (negative height)"};
    if (width <= 0 || height == 0)
        return {"BMP without pixels"};
    const uint32_t bits = out.bitsPerPixel;
    if (bits == 1)
        return {"BMP of 1 bit per pixel"};
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {"BMP depth not 4, 8, 24 or 32 bits"};

    // The palette follows the header: all 2^bits entries, or as many as the Windows header
    // says are used. The pixel data sits at the file's own offset, which must lie past it
    // (a short palette moves the pixels forward; assuming 256 entries would read past them).
    out.paletteStart = kFileHeaderBytes + headerBytes;
    if (bits <= 8) {
        const uint32_t depthEntries = 1u << bits;
        if (coloursUsed > depthEntries)
            return {"BMP palette larger than its depth"};
        out.paletteEntries = coloursUsed != 0 ? coloursUsed : depthEntries;
    }
    const uint64_t paletteEnd =
        out.paletteStart + uint64_t(out.paletteEntries) * out.paletteEntryBytes;
    out.pixelStart = LoadU32(file, 10);
    if (out.pixelStart < paletteEnd)
        return {"BMP pixel data inside header or palette"};

    // Only the taken rows and columns are read: the last taken row needs its pixel bytes,
    // not its padding.
    out.takenWidth = uint32_t(std::min<int64_t>(width, kTextureSize));
    out.takenHeight = uint32_t(std::min<int64_t>(height, kTextureSize));
    out.stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t takenRowBytes = (uint64_t(out.takenWidth) * bits + 7) / 8;
    if (out.pixelStart + (out.takenHeight - 1) * out.stride + takenRowBytes > size)
        return {"BMP pixel rows past the end of the file"};
    return {};
}

void ConvertPalettePicture(std::span<uint32_t> texture, std::span<const uint8_t> file,
                           const BmpLayout& bmp)
{
    // Indices beyond the declared entries look up black rather than bytes that are no entry.
    assert(bmp.takenWidth <= uint32_t(kTextureSize) && bmp.takenHeight <= uint32_t(kTextureSize));
    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < bmp.paletteEntries; ++i) {
        const uint64_t at = bmp.paletteStart + uint64_t(i) * bmp.paletteEntryBytes;
        palette[i] = bmp.paletteEntryBytes == 4 ? LoadU32(file, at)
                                                : LoadU16(file, at) | uint32_t(file[at + 2]) << 16;
    }
    for (uint32_t r = 0; r < bmp.takenHeight; ++r) {
        const uint8_t* row = file.data() + bmp.pixelStart + r * bmp.stride;
        uint32_t* out = texture.data() + size_t(r) * kTextureSize;
        if (bmp.bitsPerPixel == 8) {
            for (uint32_t c = 0; c < bmp.takenWidth; ++c)
                out[c] = palette[row[c]];
        } else {
            for (uint32_t c = 0; c < bmp.takenWidth; ++c)
                out[c] = palette[(c & 1) ? row[c / 2] & 0x0F : row[c / 2] >> 4];
        }
    }
}

void ConvertDirectColourPicture(std::span<uint32_t> texture, std::span<const uint8_t> file,
                                const BmpLayout& bmp)
{
    assert(bmp.takenWidth <= uint32_t(kTextureSize) && bmp.takenHeight <= uint32_t(kTextureSize));
    for (uint32_t r = 0; r < bmp.takenHeight; ++r) {
        const uint8_t* row = file.data() + bmp.pixelStart + r * bmp.stride;
        // Backwards from the last texel: file pixel (r, c) is texel 262143 - (r * 512 + c).
        uint32_t* out = texture.data() + size_t(kTexelCount - 1) - size_t(r) * kTextureSize;
        if (bmp.bitsPerPixel == 32) {
            for (uint32_t c = 0; c < bmp.takenWidth; ++c, row += 4)
                *(out - c) = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16 |
                             uint32_t(row[3]) << 24;
        } else {
            for (uint32_t c = 0; c < bmp.takenWidth; ++c, row += 3)
                *(out - c) = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16;
        }
    }
}

}  // namespace

PictureStatus LoadTexturePicture(std::span<uint32_t> texture, std::span<const uint8_t> file)
{
    assert(texture.size() == size_t(kTexelCount));
    const bool bmp = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    if (!bmp) {
        if (file.size() < kRawPictureBytes)
            return {"RAW picture shorter than 786,432 bytes"};
        for (size_t k = 0; k < size_t(kTexelCount); ++k)
            texture[k] = uint32_t(file[3 * k]) | uint32_t(file[3 * k + 1]) << 8 |
                         uint32_t(file[3 * k + 2]) << 16;
        return {};
    }
    BmpLayout layout;
    if (const PictureStatus status = ReadBmpLayout(layout, file); !status.Ok())
        return status;
    if (layout.bitsPerPixel <= 8)
        ConvertPalettePicture(texture, file, layout);
    else
        ConvertDirectColourPicture(texture, file, layout);
    return {};
}
