#pragma once
// The "Mandelbrot" texture content: a fractal picture computed at the full view size on
// worker threads, whose top-left corner becomes the texture.
#include <cstdint>

struct TextureMaps;

// Steps of the orbit of (c0, c1) until it escapes: 0 when it never does (1000 steps) or when
// it returns within 0.000001 of the pair saved every 20 steps. note: the iteration puts the
// cross term first, (2pq + c0, p^2 - q^2 + c1), and escapes only when p^2 + q^2 > 4.
int32_t FractalIterate(float c0, float c1);

// Fills the width x height pixels of `fractal` (row stride width) with the fractal for the
// texture scale s, on ProcessorCount() + 3 workers; pixel = steps * 10001. Then copies the
// top-left min(width, 512) x min(height, 512) corner into the texture (the rest of the
// texture keeps its contents) and refreshes the small texture.
void RenderFractal(TextureMaps& maps, uint32_t* fractal, int32_t width, int32_t height, float s);
