#include "render/overlays.h"

#include <algorithm>

#include "render/view_buffers.h"

void DrawSketchCanvas(ViewBuffers& buffers, std::span<const uint8_t> bits)
{
    const size_t pixels = std::min(size_t(buffers.width) * size_t(buffers.height), bits.size() * 8);
    uint32_t* color = buffers.color.data();
    // Most bytes of a stroke's mask are empty: skip them whole.
    for (size_t byte = 0; byte * 8 < pixels; ++byte) {
        const uint8_t b = bits[byte];
        if (b == 0)
            continue;
        for (size_t k = 0; k < 8 && byte * 8 + k < pixels; ++k)
            if (b >> k & 1)
                color[byte * 8 + k] |= 0x0000FFFFu;
    }
}
