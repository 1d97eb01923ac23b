// The picture import on arbitrary bytes. The texture is a Block, as the program holds it:
// released large blocks come back from the block cache, so a run does not pay for a fresh
// megabyte of pages. note: AddressSanitizer does not watch those pages, so the texel writes
// are guarded by the importer's own asserts (kept in this build) on the rows and columns it
// takes; the input itself is libFuzzer's exact-size copy, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/block.h"
#include "texture/picture_import.h"
#include "texture/texture_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Block<uint32_t> texture(size_t(kTexelCount), BlockFill::kOnes);
    const PictureStatus status =
        LoadTexturePicture(texture.span(), std::span<const uint8_t>(data, size));
    if (!status.Ok()) {
        // A refused picture says why and leaves every texel as it was.
        if (status.failure[0] == '\0')
            __builtin_trap();
        // Every texel equals its successor and the first is all ones: one compare of the
        // block with itself shifted by a texel, far cheaper under the sanitizer than a loop.
        if (texture[0] != 0xFFFFFFFFu ||
            std::memcmp(texture.data(), texture.data() + 1, (texture.size() - 1) * 4) != 0)
            __builtin_trap();
    }
    return 0;
}
