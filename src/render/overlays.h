#pragma once
// The overlay kit: what the renderer draws over the shaded view after the faces. Lines go
// through DrawLine (render/lines.h); markers through DrawMarker, the one routine that
// draws a marker block and writes its pick value, so that a click on a marker finds what
// it marks.
#include <cstdint>
#include <span>

#include "render/pick.h"

struct Mesh;
struct ViewBuffers;

// The overlay kit's marker: fills the block of `columns` x `rows` pixels whose top left
// pixel is (left, top) with `colour` in the colour buffer and, unless pickValue is
// kNoPick, with pickValue (render/pick.h: kind and number) in the pick buffer, which the
// window procedure reads on a press. Only the part of
// the block inside the view is drawn, so a marker near an edge never writes outside it.
// Used by the chunk and vertex markers; the control points of the modelling tools draw
// with it too.
void DrawMarker(ViewBuffers& buffers, int32_t left, int32_t top, int32_t columns, int32_t rows,
                uint32_t colour, uint32_t pickValue = kNoPick);

// "draw valence edges": every edge whose bit is set in `borderEdgeBits` as a green line
// (0x0000FF00) over everything, without depth; then, when `collided` is set and
// `collidedEdgeBits` holds a bit for every edge, the collided edges the same way. Positions
// are the mesh's screen vertices; bit arrays shorter than the edge count draw nothing.
void DrawValenceEdges(ViewBuffers& buffers, const Mesh& mesh, bool collided);

// "show chunks": fills the pick buffer with kNoPick, then puts a marker of 7 columns by 8
// rows at the centroid (x, y) of every face, top left at (x - 4, y - 4), when 6 < x <= W - 4
// and 6 < y <= H - 4, in a colour made from the face's chunk number c and with the chunk
// pick of c as its pick value, so that a click on a marker picks its chunk. Nothing without chunk labels.
void DrawChunkMarkers(ViewBuffers& buffers, const Mesh& mesh);

// The colour of the markers of chunk c: (k * 1000001) rotated left by the high nibble of
// k's low byte, with k = c + 100.
uint32_t ChunkMarkerColour(uint32_t chunk);

// The inside vertices (their bit clear in `insideVertexBits`): a 3 x 3 block of 0x000FFFFF
// centred on the rounded screen position of each one with 4 <= x < W - 4 and
// 4 <= y < H - 4. Nothing when the bits are not there or fewer than the vertices.
void DrawInsideVertexMarkers(ViewBuffers& buffers, const Mesh& mesh);

// The stroke of "sketch new object": ORs 0x0000FFFF (green and blue) into every view pixel
// whose bit is set in `bits` (bit i of byte i / 8 for pixel i, rows of the view's width).
// Bits past the view are ignored; a short mask covers only the pixels it has bits for.
void DrawSketchCanvas(ViewBuffers& buffers, std::span<const uint8_t> bits);
