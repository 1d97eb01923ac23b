/*
 * Draws marks over the shaded view straight into the colour buffer: marker blocks, plain lines
 * along flagged edges and the mask of a sketched stroke. Chunk and vertex markers go through
 * DrawMarker, which clips the block and can write a pick value to the same pixels. Markers test no
 * depth, so a later one covers an earlier one in both buffers.
 */
#include "render/overlays.h"

#include <algorithm>
#include <bit>

#include "base/bits.h"
#include "mesh/mesh.h"
#include "render/lines.h"
#include "render/pixel_ops.h"
#include "render/view_buffers.h"

namespace {

// A screen position rounded to a pixel, saturated so that far-off vertices fail the
// callers' bounds instead of wrapping into them.
ScreenPoint RoundedPixel(float x, float y)
{
    return {RoundToInt(ClampFloat(x, -1.0e9f, 1.0e9f)), RoundToInt(ClampFloat(y, -1.0e9f, 1.0e9f))};
}

}  // namespace

void DrawMarker(ViewBuffers& buffers, int32_t left, int32_t top, int32_t columns, int32_t rows,
                uint32_t colour, uint32_t pickValue)
{
    // The sums are taken in 64 bits, so a left near the int32 limit cannot overflow before it is
    // cut to the view. With left = -2 and 7 columns, x0 is 0 and x1 is 5, so five pixels of each
    // row are filled.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(left) + columns, buffers.width);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(top) + rows, buffers.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const size_t count = size_t(x1 - x0);
    for (int64_t y = y0; y < y1; ++y) {
        const size_t start = size_t(y) * size_t(buffers.width) + size_t(x0);
        Fill32(buffers.color.data() + start, count, colour);
        // Without a pick value the pixels keep whatever pick was there before.
        if (pickValue != kNoPick)
            Fill32(buffers.pick.data() + start, count, pickValue);
    }
}

void DrawValenceEdges(ViewBuffers& buffers, const Mesh& mesh, bool collided)
{
    const LineTarget target{
        buffers.color.data(), buffers.depth.data(), buffers.width, buffers.height, nullptr,
        0x0000FF00u};
    const size_t bytes = BitArrayBytes(mesh.edgeCount);
    const auto drawMarked = [&](const Block<uint8_t>& bits) {
        if (bits.size() < bytes)
            return;
        for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
            if (!TestBit(bits.data(), e))
                continue;
            const Edge edge = mesh.edges[e];
            DrawLine(LineEndAt(mesh.screenVertices[edge.b], Float4{}),
                     LineEndAt(mesh.screenVertices[edge.a], Float4{}), LineRun::kPlain, target);
        }
    };
    drawMarked(mesh.borderEdgeBits);
    if (collided)
        drawMarked(mesh.collidedEdgeBits);
}

// Chunk 0 gives k = 100 (0x64), so 100000100 (0x05F5E164) is rotated left by 6 to 0x7D785901. The
// product wraps modulo 2^32.
uint32_t ChunkMarkerColour(uint32_t chunk)
{
    const uint32_t k = chunk + 100;
    // The low byte of k rotated right by 4 within 16 bits, of which the rotation keeps
    // only the low five bits: the byte's high nibble.
    const int r = int((k & 0xFF) >> 4);
    return std::rotl(k * 1000001u, r);
}

void DrawChunkMarkers(ViewBuffers& buffers, const Mesh& mesh)
{
    // Cleared ahead of the label check, so that no old picks survive when the mesh has no chunk
    // labels.
    Fill32(buffers.pick.data(), buffers.pick.size(), kNoPick);
    if (mesh.faceChunk.size() < mesh.faceCount)
        return;
    const Vec3* s = mesh.screenVertices.data();
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face face = mesh.faces[f];
        const ScreenPoint p =
            RoundedPixel((s[face.a].x + s[face.b].x + s[face.c].x) * (1.0f / 3.0f),
                         (s[face.a].y + s[face.b].y + s[face.c].y) * (1.0f / 3.0f));
        // These bounds keep the whole block inside the view: p.x = 7 starts it at column 3, and
        // p.x = W - 4 ends it at column W - 2.
        if (p.x <= 6 || p.x > buffers.width - 4 || p.y <= 6 || p.y > buffers.height - 4)
            continue;
        const uint32_t chunk = mesh.faceChunk[f];
        DrawMarker(buffers, p.x - 4, p.y - 4, 7, 8, ChunkMarkerColour(chunk),
                   MakePick(PickKind::kChunk, chunk));
    }
}

void DrawInsideVertexMarkers(ViewBuffers& buffers, const Mesh& mesh)
{
    if (!InsideMarksFit(mesh))
        return;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        if (TestBit(mesh.insideVertexBits.data(), v))
            continue;
        const Vec3 s = mesh.screenVertices[v];
        // The negated form also skips a position that is NaN, for which each comparison is false.
        if (!(s.x >= 4.0f && s.x < float(buffers.width - 4) && s.y >= 4.0f &&
              s.y < float(buffers.height - 4)))
            continue;
        const ScreenPoint p = RoundedPixel(s.x, s.y);
        DrawMarker(buffers, p.x - 1, p.y - 1, 3, 3, 0x000FFFFFu);
    }
}

void DrawSketchCanvas(ViewBuffers& buffers, std::span<const uint8_t> bits)
{
    const size_t pixels = std::min(size_t(buffers.width) * size_t(buffers.height), bits.size() * 8);
    uint32_t* color = buffers.color.data();
    // Most bytes of a stroke's mask are empty: skip them whole.
    for (size_t byte = 0; byte * 8 < pixels; ++byte) {
        const uint8_t b = bits[byte];
        if (b == 0)
            continue;
        // The second bound stops within the last byte when the pixel count is not a multiple of 8.
        for (size_t k = 0; k < 8 && byte * 8 + k < pixels; ++k)
            if (b >> k & 1)
                color[byte * 8 + k] |= 0x0000FFFFu;
    }
}
