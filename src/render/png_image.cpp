/*
 * Converts between the view's 32-bit pixels and PNG through libpng's simplified API. Writing
 * encodes the whole picture in memory before the file is touched; reading loads the whole file
 * before decoding it. Failures return false with a message in error, and the reader assigns its
 * three outputs only after decoding has succeeded.
 */
#include "render/png_image.h"

#include <png.h>

#include <cstring>

#include "base/os.h"

namespace {
// Bounds a picture to 2^28 pixels, so its RGB form takes at most 805306368 bytes and its 32-bit
// form 2^30.
constexpr uint32_t kMaxSide = 16384;
}

bool EncodePng(std::vector<uint8_t>& out, const uint32_t* pixels, int32_t width, int32_t height,
               std::string& error)
{
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxSide || uint32_t(height) > kMaxSide) {
        error = "bad picture size";
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    Block<uint8_t> rgb(3 * count, BlockFill::kAny);
    for (size_t i = 0; i < count; ++i) {
        // Red comes first in the file but sits in bits 16 to 23 of the pixel: 0x00FF8000 becomes
        // FF 80 00.
        rgb[3 * i + 0] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // The first call only measures; the second takes size as the buffer's capacity and returns the
    // bytes written, to which out is then trimmed.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.resize(size);
    return true;
}

bool WritePngFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                  std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!EncodePng(bytes, pixels, width, height, error))
        return false;
    const os::FileStatus status = os::WriteWholeFile(path, bytes);
    if (status != os::FileStatus::kOk) {
        error = os::FileStatusText(status);
        return false;
    }
    return true;
}

bool ReadPngFile(const std::string& path, Block<uint32_t>& pixels, int32_t& width, int32_t& height,
                 std::string& error)
{
    Block<uint8_t> file;
    size_t size = 0;
    const os::FileStatus status = os::ReadWholeFile(path, file, size, size_t(1) << 28);
    if (status != os::FileStatus::kOk) {
        error = os::FileStatusText(status);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), size)) {
        error = image.message;
        return false;
    }
    // Checked before the pixel block is allocated from the header's dimensions. The begun read
    // holds libpng state, hence the free on this exit.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        png_image_free(&image);
        error = "picture too large";
        return false;
    }
    // Blue first in memory matches the view's pixels, so libpng decodes straight into the words.
    image.format = PNG_FORMAT_BGRA;
    const size_t count = size_t(image.width) * size_t(image.height);
    Block<uint32_t> out(count);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // A file without alpha decodes with 255 in the fourth byte: 0xFF102030 becomes 0x00102030.
    for (uint32_t& p : out)
        p &= 0x00FFFFFFu;
    pixels = std::move(out);
    width = int32_t(image.width);
    height = int32_t(image.height);
    return true;
}
