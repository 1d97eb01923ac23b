#pragma once
// The line drawer of the view: the edges of the line shading modes and the marked edges of
// the overlays. A line is walked row by row from its upper end; each row gets one run of
// pixels, drawn by one of three run routines.
#include <cstdint>

#include "base/vecmath.h"
#include "render/raster.h"

// What a run does with its pixels.
enum class LineRun : uint8_t {
    kGouraud,  // depth-tested (strictly nearer), stores depth; the carried colour
    kMap,      // depth-tested, stores depth; the map texel addressed by the carried vector
    kPlain,    // no depth test or write; the plain colour
};

// One end of a line: the pixel (x, y), its depth and the four floats carried along it (a
// colour as blue, green, red, 0; or map coordinates: lane 0 selects the map row, lane 1 the
// column).
struct LineEnd {
    int32_t x, y;
    float z;
    Float4 c;
};

// Where a line draws: the colour and depth buffers of a width x height view (rows of width
// pixels), the 512 x 512 map of kMap and the colour of kPlain.
struct LineTarget {
    uint32_t* color = nullptr;
    float* depth = nullptr;
    int32_t width = 0, height = 0;
    const uint32_t* map = nullptr;  // kMap: texel (row * 512 + column) AND 0x3FFFF
    uint32_t plainColour = 0;       // kPlain
    // The rows this target may write, band0 .. band1 - 1 (within the view): a worker's band.
    // The runs of rows above the band still advance the carried vector and depth exactly as
    // if they were drawn, so the band's pixels match those of one full-view walk.
    int32_t band0 = 0, band1 = INT32_MAX;
};

// The end of a line at a view position: x and y rounded (ties to even) and saturated to
// the int32 range, so that a far-off vertex still gives the line's direction.
LineEnd LineEndAt(Vec3 screen, Float4 carried);

// Draws the line from p1 to p2. It is walked from the end with the smaller y (p1 when both
// are equal) one row at a time: the row's run covers the columns from x to the next row's
// x (x in 16.16 fixed point, starting half a pixel in), that is min(a, b) .. max(a, b) - 1,
// or the single column a when a = b. A run is drawn only when its row is in the view and
// both of its ends lie in 0 .. width (a single column in 0 .. width - 1); otherwise it is
// skipped whole. The carried vector and depth advance by (end - start) / max(|dx|, |dy|)
// per pixel of a drawn run, left to right; a skipped run does not advance them. Rows
// outside the view are never visited, so a far end costs nothing.
void DrawLine(const LineEnd& p1, const LineEnd& p2, LineRun run, const LineTarget& target);
