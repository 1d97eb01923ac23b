#pragma once
// PNG files of view pictures: the `--render` output and the stored golden frames.
// Pixels are the view's 32-bit format (bytes blue, green, red, fourth); the fourth byte is
// not shown, so files are written as 8-bit RGB without alpha, and read back with the fourth
// byte set to 0.
#include <cstdint>
#include <string>
#include <vector>

#include "base/block.h"

// Encodes width x height pixels (row stride width) as PNG bytes. False (with `error` set) if
// the encoder fails.
bool EncodePng(std::vector<uint8_t>& out, const uint32_t* pixels, int32_t width, int32_t height,
               std::string& error);

// Encodes and writes the file through a temporary name, so a failed write leaves no
// truncated picture where a good one was. False (with `error` set) on failure.
bool WritePngFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                  std::string& error);

// Reads a PNG file of any colour type into pixels of the view's format. False (with `error`
// set) if the file is missing, not a PNG, damaged, or larger than 16384 x 16384.
bool ReadPngFile(const std::string& path, Block<uint32_t>& pixels, int32_t& width, int32_t& height,
                 std::string& error);
