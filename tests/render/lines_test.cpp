#include "render/lines.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int32_t, int32_t>;  // (x, y)

// A small view with every pixel 0 and every depth 10, and a map whose texel i holds i.
struct LineCanvas {
    static constexpr int32_t kWidth = 8, kHeight = 6;
    std::vector<uint32_t> color = std::vector<uint32_t>(kWidth * kHeight + 16, 0u);
    std::vector<float> depth = std::vector<float>(kWidth * kHeight + 16, 10.0f);
    std::vector<uint32_t> map = std::vector<uint32_t>(512 * 512);

    LineCanvas()
    {
        for (uint32_t i = 0; i < map.size(); ++i)
            map[i] = i;
    }
    LineTarget Target()
    {
        return {color.data(), depth.data(), kWidth, kHeight, map.data(), 0x0000FF00u};
    }
    std::set<Pixel> Drawn() const
    {
        std::set<Pixel> drawn;
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            if (color[size_t(i)] != 0)
                drawn.insert({i % kWidth, i / kWidth});
        return drawn;
    }
    uint32_t& At(int32_t x, int32_t y) { return color[size_t(y * kWidth + x)]; }
    float& DepthAt(int32_t x, int32_t y) { return depth[size_t(y * kWidth + x)]; }
};

LineEnd End(int32_t x, int32_t y, float z = 1.0f, Float4 c = Float4{}) { return {x, y, z, c}; }

TEST(DrawLine, RowsAndRunsOfPlainLines)
{
    constexpr int32_t W = LineCanvas::kWidth;
    constexpr int32_t kFar = 2000000000;
    struct Case {
        const char* name;
        LineEnd p1, p2;
        std::set<Pixel> expected;
    };
    const std::vector<Case> cases = {
        // One run from S.x to E.x - 1, whichever end comes first.
        {"horizontal", End(1, 2), End(5, 2), {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"horizontal leftwards", End(5, 2), End(1, 2), {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        // One pixel per row, both end rows included.
        {"vertical", End(3, 4), End(3, 1), {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"single point", End(6, 5), End(6, 5), {{6, 5}}},
        // A single column at x = W is outside: not the next row's first pixel, and not one
        // past the buffer on the last row.
        {"single column at W", End(W, 0), End(W, 5), {}},
        // A run reaching past W is skipped whole.
        {"run past the right edge", End(5, 3), End(W + 1, 3), {}},
        {"run left of the view", End(-1, 3), End(3, 3), {}},
        // Far ends: rows clipped to the view before the walk, steps in 64 bits.
        {"vertical through the view, far ends",
         End(3, -kFar),
         End(3, kFar),
         {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"diagonal to a far end",
         End(0, 0),
         End(kFar, kFar),
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"far to the right, one row down", End(0, 1), End(kFar, 2), {}},
        {"wholly below the view", End(0, 7), End(kFar, kFar), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCanvas canvas;
        DrawLine(c.p1, c.p2, LineRun::kPlain, canvas.Target());
        EXPECT_EQ(canvas.Drawn(), c.expected);
        for (size_t i = LineCanvas::kWidth * LineCanvas::kHeight; i < canvas.color.size(); ++i)
            ASSERT_EQ(canvas.color[i], 0u) << "written past the view";
    }
}

TEST(DrawLine, RunsTestAndWriteDepthExceptThePlainOne)
{
    // A horizontal line over columns 0..3 of row 1, depth 3 from end to end; column 1 is
    // already nearer (2), column 2 exactly as near (3: not strictly nearer).
    const auto prepare = [](LineCanvas& canvas) {
        canvas.DepthAt(1, 1) = 2.0f;
        canvas.DepthAt(2, 1) = 3.0f;
    };
    {
        SCOPED_TRACE("Gouraud: colour stepped per pixel, depth tested and stored");
        LineCanvas canvas;
        prepare(canvas);
        DrawLine(End(0, 1, 3.0f, Float4{4, 8, 12, 0}), End(4, 1, 3.0f, Float4{44, 88, 132, 0}),
                 LineRun::kGouraud, canvas.Target());
        EXPECT_EQ(canvas.At(0, 1), 0x000C0804u);
        EXPECT_EQ(canvas.At(1, 1), 0u) << "nearer pixel kept";
        EXPECT_EQ(canvas.At(2, 1), 0u) << "equal depth kept";
        EXPECT_EQ(canvas.At(3, 1), 0x00664422u);  // three steps of (10, 20, 30), tested ones too
        EXPECT_EQ(canvas.DepthAt(0, 1), 3.0f);
        EXPECT_EQ(canvas.DepthAt(1, 1), 2.0f);
        EXPECT_EQ(canvas.DepthAt(3, 1), 3.0f);
    }
    {
        SCOPED_TRACE("map: texel at row lane 0, column lane 1");
        LineCanvas canvas;
        prepare(canvas);
        DrawLine(End(0, 1, 3.0f, Float4{2, 5, 0, 0}), End(4, 1, 3.0f, Float4{2, 9, 0, 0}),
                 LineRun::kMap, canvas.Target());
        EXPECT_EQ(canvas.At(0, 1), 2u * 512u + 5u);
        EXPECT_EQ(canvas.At(1, 1), 0u);
        EXPECT_EQ(canvas.At(3, 1), 2u * 512u + 8u);
        EXPECT_EQ(canvas.DepthAt(3, 1), 3.0f);
    }
    {
        SCOPED_TRACE("plain: over everything, depth untouched");
        LineCanvas canvas;
        prepare(canvas);
        DrawLine(End(0, 1, 3.0f), End(4, 1, 3.0f), LineRun::kPlain, canvas.Target());
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.At(x, 1), 0x0000FF00u) << x;
        EXPECT_EQ(canvas.DepthAt(0, 1), 10.0f);
        EXPECT_EQ(canvas.DepthAt(1, 1), 2.0f);
    }
}

// The carried values of step k along a line: colour (4, 8, 12) plus k times (10, 20, 30),
// depth 1 + k. A line whose ends carry steps 0 and its length gets these at its pixels.
Float4 Shade(int32_t k)
{
    return Float4{float(4 + 10 * k), float(8 + 20 * k), float(12 + 30 * k), 0.0f};
}
LineEnd Stepped(int32_t x, int32_t y, int32_t k) { return {x, y, 1.0f + float(k), Shade(k)}; }

// Every direction a line can take from its upper end, each pixel with the step it carries:
// the walk starts at the upper end whichever end is given first, goes down row by row, and
// steps the values once per drawn pixel, left to right within a row. A run that kept the
// start's values, stepped the wrong way or started from p1 gives other colours and depths.
TEST(DrawLine, ShadedRunsStepEveryPixelInWalkOrder)
{
    struct Step {
        int32_t x, y, k;
    };
    struct Case {
        const char* name;
        LineEnd p1, p2;
        std::vector<Step> pixels;
    };
    const std::vector<Case> cases = {
        {"rightward",
         Stepped(1, 2, 0),
         Stepped(5, 2, 4),
         {{1, 2, 0}, {2, 2, 1}, {3, 2, 2}, {4, 2, 3}}},
        // One run, stepped left to right from the start's values: the start's own values
        // land at the left end, beside the other end.
        {"leftward",
         Stepped(5, 2, 0),
         Stepped(1, 2, 4),
         {{1, 2, 0}, {2, 2, 1}, {3, 2, 2}, {4, 2, 3}}},
        {"upward, p1 below p2",
         Stepped(3, 4, 3),
         Stepped(3, 1, 0),
         {{3, 1, 0}, {3, 2, 1}, {3, 3, 2}, {3, 4, 3}}},
        {"upward diagonal, leftward from the upper end",
         Stepped(1, 5, 4),
         Stepped(5, 1, 0),
         {{4, 1, 0}, {3, 2, 1}, {3, 3, 2}, {2, 4, 3}, {1, 5, 4}}},
        {"steep, rightward",
         Stepped(1, 0, 0),
         Stepped(3, 5, 5),
         {{1, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 4}, {3, 5, 5}}},
        {"steep, leftward",
         Stepped(5, 0, 0),
         Stepped(3, 5, 5),
         {{5, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {3, 4, 4}, {3, 5, 5}}},
        // Runs of two pixels, each stepped left to right although the line goes left.
        {"shallow, leftward",
         Stepped(7, 1, 0),
         Stepped(1, 3, 6),
         {{5, 1, 0}, {6, 1, 1}, {3, 2, 2}, {4, 2, 3}, {1, 3, 4}, {2, 3, 5}}},
        {"shallow, given from the lower end",
         Stepped(1, 3, 6),
         Stepped(7, 1, 0),
         {{5, 1, 0}, {6, 1, 1}, {3, 2, 2}, {4, 2, 3}, {1, 3, 4}, {2, 3, 5}}},
    };
    for (const Case& c : cases) {
        for (LineRun run : {LineRun::kGouraud, LineRun::kMap}) {
            SCOPED_TRACE(testing::Message() << c.name << (run == LineRun::kMap ? ", map" : ""));
            constexpr int32_t W = LineCanvas::kWidth;
            std::vector<uint32_t> colour(size_t(W * LineCanvas::kHeight), 0u);
            std::vector<float> depth(colour.size(), 10.0f);
            for (const Step& p : c.pixels) {
                const uint32_t blue = uint32_t(4 + 10 * p.k), green = uint32_t(8 + 20 * p.k),
                               red = uint32_t(12 + 30 * p.k);
                // Gouraud packs the colour; the map run reads texel (lane 0, lane 1).
                colour[size_t(p.y * W + p.x)] =
                    run == LineRun::kGouraud ? red << 16 | green << 8 | blue : blue * 512 + green;
                depth[size_t(p.y * W + p.x)] = 1.0f + float(p.k);
            }
            LineCanvas drawn;
            DrawLine(c.p1, c.p2, run, drawn.Target());
            for (size_t i = 0; i < colour.size(); ++i) {
                const int32_t x = int32_t(i) % W, y = int32_t(i) / W;
                EXPECT_EQ(drawn.At(x, y), colour[i]) << "(" << x << ", " << y << ")";
                EXPECT_FLOAT_EQ(drawn.DepthAt(x, y), depth[i]) << "(" << x << ", " << y << ")";
            }
        }
    }
}

TEST(DrawLine, LineEndsOfFarVerticesSaturate)
{
    const LineEnd far = LineEndAt(Vec3{1.0e12f, -1.0e12f, 0.5f}, Float4{});
    EXPECT_GT(far.x, 2000000000);
    EXPECT_LT(far.y, -2000000000);
    const LineEnd near = LineEndAt(Vec3{2.5f, 3.5f, 0.5f}, Float4{});  // ties to even
    EXPECT_EQ(near.x, 2);
    EXPECT_EQ(near.y, 4);
}

}  // namespace

// A band worker draws only its rows, but the colour and depth it writes there must be those
// of one walk over the whole view: the runs above the band (including runs skipped at the
// view's sides) still advance the carried values.
TEST(DrawLine, BandsTogetherDrawTheWholeLine)
{
    constexpr int32_t H = LineCanvas::kHeight;
    struct Case {
        const char* name;
        LineEnd p1, p2;
    };
    const std::vector<Case> cases = {
        {"steep", End(1, 0, 1.0f, Float4{0, 0, 0, 0}), End(6, 5, 7.0f, Float4{200, 9, 90, 0})},
        {"shallow, leftwards", End(7, 1, 2.0f, Float4{3, 50, 0, 0}),
         End(0, 4, 5.0f, Float4{250, 7, 30, 0})},
        // Starts above the view and leaves it at the sides on some rows.
        {"off the view", End(-9, -3, 0.5f, Float4{0, 0, 0, 0}),
         End(12, 6, 8.0f, Float4{255, 255, 255, 0})},
    };
    for (const Case& c : cases) {
        for (LineRun run : {LineRun::kGouraud, LineRun::kMap}) {
            SCOPED_TRACE(testing::Message() << c.name << " run " << int(run));
            LineCanvas whole;
            DrawLine(c.p1, c.p2, run, whole.Target());
            for (int32_t split = 1; split < H; ++split) {
                LineCanvas banded;
                for (const auto& [y0, y1] : {std::pair{0, split}, std::pair{split, H}}) {
                    LineTarget t = banded.Target();
                    t.band0 = y0;
                    t.band1 = y1;
                    DrawLine(c.p1, c.p2, run, t);
                }
                EXPECT_EQ(banded.color, whole.color) << "split " << split;
                EXPECT_EQ(banded.depth, whole.depth) << "split " << split;
            }
        }
    }
}
