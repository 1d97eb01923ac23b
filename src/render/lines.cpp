#include "render/lines.h"

#include <algorithm>
#include <cmath>

#include "render/pixel_ops.h"

namespace {

// The running values of a line: the carried vector and the depth, with their steps.
struct LineState {
    Float4 c, cStep;
    float z, zStep;
};

// One run: columns min(a, b) .. max(a, b) - 1, or the single column a when a = b, in row y
// (already inside the view).
template <LineRun Run>
void DrawRun(int64_t a, int64_t b, int32_t y, LineState& s, const LineTarget& t)
{
    int64_t first = std::min(a, b), last = std::max(a, b) - 1;
    if (a == b) {
        // note: a single column at a = width would be the next row's first pixel (or one
        // past the buffer on the last row); it lies outside the view and is not drawn.
        if (a < 0 || a >= t.width)
            return;
        last = a;
    } else if (first < 0 || last + 1 > t.width) {
        return;
    }
    const size_t row = size_t(y) * size_t(t.width);
    uint32_t* color = t.color + row;
    float* depth = t.depth + row;
    for (int64_t x = first; x <= last; ++x) {
        if constexpr (Run == LineRun::kPlain) {
            color[x] = t.plainColour;
        } else {
            if (s.z < depth[x]) {
                depth[x] = s.z;
                if constexpr (Run == LineRun::kGouraud) {
                    color[x] = PackColor(s.c);
                } else {
                    const uint32_t r = uint32_t(RoundToInt(s.c[0]));
                    const uint32_t c = uint32_t(RoundToInt(s.c[1]));
                    color[x] = t.map[(r * 512u + c) & 0x3FFFFu];
                }
            }
            s.c += s.cStep;
            s.z += s.zStep;
        }
    }
}

template <LineRun Run>
void WalkLine(const LineEnd& p1, const LineEnd& p2, const LineTarget& t)
{
    const LineEnd& S = p2.y < p1.y ? p2 : p1;
    const LineEnd& E = p2.y < p1.y ? p1 : p2;
    // 64 bits throughout: a far end may lie 2^32 pixels away, and 65536 times that needs 49
    // bits.
    const int64_t dx = int64_t(E.x) - int64_t(S.x);
    const int64_t dy = int64_t(E.y) - int64_t(S.y);
    const int64_t length = std::max<int64_t>(dx < 0 ? -dx : dx, dy);
    LineState s{S.c, Float4{}, S.z, 0.0f};
    if (length > 0) {
        const float reciprocal = 1.0f / float(length);
        s.cStep = (E.c - S.c) * reciprocal;
        s.zStep = (E.z - S.z) * reciprocal;
    }
    const int64_t rows = dy + 1;
    const int64_t xStep = std::llround(65536.0 * double(dx) / double(rows));
    // Rows above or below the view draw nothing and advance nothing: start at the first
    // visible row with the x it would have reached, and stop at the last.
    const int64_t firstRow = std::max<int64_t>(S.y, 0);
    const int64_t lastRow = std::min<int64_t>(E.y, int64_t(t.height) - 1);
    const int64_t bandFirst = std::max<int64_t>(firstRow, t.band0);
    const int64_t bandLast = std::min<int64_t>(lastRow, int64_t(t.band1) - 1);
    if (bandFirst > bandLast)
        return;
    int64_t x = int64_t(S.x) * 65536 + 0x7FFF + (firstRow - S.y) * xStep;
    if constexpr (Run != LineRun::kPlain) {
        // The rows of the view above the band: step the carried values pixel by pixel over
        // each run that would be drawn, the same additions in the same order.
        for (int64_t y = firstRow; y < bandFirst; ++y) {
            const int64_t next = x + xStep;
            const int64_t a = x >> 16, b = next >> 16;
            x = next;
            int64_t pixels = a < b ? b - a : a - b;
            if (a == b)
                pixels = a >= 0 && a < t.width ? 1 : 0;
            else if (std::min(a, b) < 0 || std::max(a, b) > t.width)
                pixels = 0;
            for (; pixels > 0; --pixels) {
                s.c += s.cStep;
                s.z += s.zStep;
            }
        }
    }
    x = int64_t(S.x) * 65536 + 0x7FFF + (bandFirst - S.y) * xStep;
    for (int64_t y = bandFirst; y <= bandLast; ++y) {
        const int64_t next = x + xStep;
        DrawRun<Run>(x >> 16, next >> 16, int32_t(y), s, t);
        x = next;
    }
}

}  // namespace

LineEnd LineEndAt(Vec3 screen, Float4 carried)
{
    // The largest float below 2^31: rounding it stays inside int32.
    constexpr float kLimit = 2147483520.0f;
    return LineEnd{RoundToInt(ClampFloat(screen.x, -kLimit, kLimit)),
                   RoundToInt(ClampFloat(screen.y, -kLimit, kLimit)), screen.z, carried};
}

void DrawLine(const LineEnd& p1, const LineEnd& p2, LineRun run, const LineTarget& target)
{
    switch (run) {
    case LineRun::kGouraud: WalkLine<LineRun::kGouraud>(p1, p2, target); break;
    case LineRun::kMap: WalkLine<LineRun::kMap>(p1, p2, target); break;
    case LineRun::kPlain: WalkLine<LineRun::kPlain>(p1, p2, target); break;
    }
}
