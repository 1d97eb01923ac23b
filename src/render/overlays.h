#pragma once
// Overlays the renderer draws over the shaded view, after the faces. More of them (lines,
// markers that write their pick values, shadows) come with the overlay kit.
#include <cstdint>
#include <span>

struct ViewBuffers;

// The stroke of "sketch new object": ORs 0x0000FFFF (green and blue) into every view pixel
// whose bit is set in `bits` (bit i of byte i / 8 for pixel i, rows of the view's width).
// Bits past the view are ignored; a short mask covers only the pixels it has bits for.
void DrawSketchCanvas(ViewBuffers& buffers, std::span<const uint8_t> bits);
