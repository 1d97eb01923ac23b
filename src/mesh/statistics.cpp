/*
 * Turns counts already stored in the mesh into label and number pairs at fixed positions, appended
 * through a small writer whose running count becomes the return value.
 */
#include "mesh/statistics.h"

#include <cstdio>
#include <cstring>

#include "mesh/mesh.h"

namespace {

struct LineWriter {
    StatisticsLine* lines;
    size_t count = 0;

    void Text(int x, int y, const char* text)
    {
        // The caller's array must have room: with all seven label and number pairs shown, the 14
        // lines exactly fill kMaxStatisticsLines, so another pair needs a higher limit.
        StatisticsLine& line = lines[count++];
        line.x = int16_t(x);
        line.y = int16_t(y);
        std::snprintf(line.text, sizeof line.text, "%s", text);
    }
    void Number(int x, int y, uint64_t value)
    {
        // The largest 64-bit value has 20 digits, which fits with its terminator.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
        Text(x, y, digits);
    }
};

}  // namespace

size_t ListStatistics(StatisticsLine* lines, const Mesh& mesh)
{
    LineWriter w{lines};
    w.Text(5, 2, "Unique edges:");
    w.Number(5, 19, mesh.edgeCount);
    w.Text(5, 36, "Faces:");
    w.Number(5, 53, mesh.faceCount);
    w.Text(5, 70, "Vertices:");
    w.Number(5, 87, mesh.vertexCount);
    // Tests the marks, not the count, so an analysis that found no collisions still shows 0.
    if (!mesh.collidedEdgeBits.empty()) {
        w.Text(5, 104, "Collided edges:");
        w.Number(5, 121, mesh.collidedEdgeCount);
    }
    if (!mesh.faceChunk.empty() && mesh.chunkCount != 0) {
        w.Text(200, 0, "Separate chunks number:");
        w.Number(200, 18, mesh.chunkCount);
    }
    if (!mesh.insideVertexBits.empty()) {
        w.Text(200, 34, "Inside vertices number:");
        w.Number(200, 51, mesh.insideVertexCount);
    }
    if (mesh.currentChunk != -1) {
        w.Text(200, 68, "Current edition particle:");
        // note: shown as the unsigned number it is stored as; only -1 means "none".
        w.Number(200, 85, uint32_t(mesh.currentChunk));
    }
    return w.count;
}
