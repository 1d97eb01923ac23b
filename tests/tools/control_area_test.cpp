// The control area: the handles drawn where a press will find them, nothing written outside
// the area whatever the sliders hold, and the profile the part edit bends by.
#include "tools/control_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kNaturalWidth = 400;
constexpr uint32_t kGuard = 0xA5A5A5A5u;
constexpr int32_t kGuardRows = 2;

// A panel cut down to the control area with guard rows above and below it: the rows above
// stand for the statistics, the rows below for whatever follows the panel's block.
struct Panel {
    int32_t width;
    std::vector<uint32_t> pixels;

    explicit Panel(int32_t panelWidth)
        : width(panelWidth),
          pixels(size_t(panelWidth) * (kControlAreaRows + 2 * kGuardRows), kGuard)
    {}
    uint32_t* Area() { return pixels.data() + size_t(kGuardRows) * width; }
    uint32_t At(int32_t x, int32_t y) const  // y in area rows
    {
        return pixels[size_t(y + kGuardRows) * width + size_t(x)];
    }
    bool GuardsIntact() const
    {
        const size_t guard = size_t(kGuardRows) * width;
        return std::all_of(pixels.begin(), pixels.begin() + ptrdiff_t(guard),
                           [](uint32_t p) { return p == kGuard; }) &&
               std::all_of(pixels.end() - ptrdiff_t(guard), pixels.end(),
                           [](uint32_t p) { return p == kGuard; });
    }
};

ViewState RestView()
{
    ViewState view;
    std::copy(kEditSliderRestNatural.begin(), kEditSliderRestNatural.end(), view.editSliders);
    std::copy(kEditSliderRestNatural.begin(), kEditSliderRestNatural.end(), view.editSliderRest);
    return view;
}

// Handle `handle`'s block has its top-left corner at (x, y): all 49 pixels are the handle's
// or the profile's (the curve passes over the blocks of its end handles), most of them the
// handle's, and no pixel of the ring around the block is the handle's.
void ExpectBlockAt(const Panel& panel, int32_t handle, int32_t x, int32_t y)
{
    const uint32_t pixel = HandlePixel(handle);
    int handlePixels = 0;
    for (int32_t row = y - 1; row <= y + kHandleSize; ++row)
        for (int32_t col = x - 1; col <= x + kHandleSize; ++col) {
            const bool inside =
                row >= y && row < y + kHandleSize && col >= x && col < x + kHandleSize;
            const uint32_t p = panel.At(col, row);
            if (inside) {
                EXPECT_TRUE(p == pixel || p == kProfilePixel) << col << ", " << row;
                handlePixels += p == pixel;
            } else {
                EXPECT_NE(p, pixel) << "ring " << col << ", " << row;
            }
        }
    EXPECT_GE(handlePixels, 42);
}

TEST(ControlArea, DrawsEachHandleAtItsClampedPlaceWithItsNumber)
{
    struct Case {
        const char* name;
        int8_t handle;
        int16_t x, y;  // written into the handle's slots (x ignored by handles 2 and 3)
        int32_t blockX, blockY;
    };
    const Case cases[] = {
        {"handle 1 inside", 1, 100, 300, 100, 300},
        // Handle 2 stands at column 5, which the left margin moves to 8.
        {"handle 2 at its column", 2, 0, 150, 8, 150},
        {"handle 3 at its column", 3, 0, 50, 390, 50},
        {"handle 4 past the top left", 4, -40, -40, 8, 8},
        {"handle 5 past the right", 5, 500, 100, 392, 100},
        // The last rows: a corner below row 393 would put the block past the area.
        {"handle 1 past the bottom", 1, 60, 420, 60, 392},
        {"handle 1 on the bottom row", 1, 60, 399, 60, 392},
        {"handle 7 far away", 7, 30000, 30000, 392, 392},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewState view = RestView();
        const HandleSlots slots = kHandleSlots[c.handle];
        if (slots.x >= 0)
            view.editSliders[slots.x] = c.x;
        view.editSliders[slots.y] = c.y;
        Panel panel(kNaturalWidth);
        DrawControlArea(panel.Area(), panel.width, view);
        ExpectBlockAt(panel, c.handle, c.blockX, c.blockY);
        EXPECT_TRUE(panel.GuardsIntact());
    }
}

TEST(ControlArea, WritesNothingOutsideTheAreaWhateverTheSliders)
{
    // Handles dragged far past every edge, in both panel widths: each handle is still drawn
    // whole inside the area, the profile only where it crosses it.
    const int16_t fills[][2] = {{-30000, -30000}, {30000, 30000}, {-32768, 32767},
                                {32767, -32768},  {0, 0},         {399, 399}};
    for (const int32_t width : {kNaturalWidth, 600}) {
        for (const auto& fill : fills) {
            SCOPED_TRACE(testing::Message() << width << " " << fill[0] << " " << fill[1]);
            ViewState view = RestView();
            for (int32_t k = 0; k < kEditSliderCount; ++k)
                view.editSliders[k] = fill[k % 2];
            Panel panel(width);
            DrawControlArea(panel.Area(), panel.width, view);
            EXPECT_TRUE(panel.GuardsIntact());
            int handlePixels = 0;
            for (int32_t y = 0; y < kControlAreaRows; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t p = panel.At(x, y);
                    const uint32_t id = p >> 24;
                    const bool known = p == kControlBackground || p == kProfilePixel ||
                                       (id >= 1 && id <= 9 && p == HandlePixel(int32_t(id)));
                    ASSERT_TRUE(known) << x << ", " << y << ": " << std::hex << p;
                    handlePixels += id >= 1 && id <= 9;
                }
            EXPECT_GT(handlePixels, 0);
            for (int32_t i = 0; i < kEditProfileCount; ++i)
                for (float f : view.editProfile[i])
                    ASSERT_TRUE(std::isfinite(f)) << i;
        }
    }
}

TEST(ControlArea, RestHandlesGiveAFlatProfileAtZero)
{
    ViewState view = RestView();
    Panel panel(kNaturalWidth);
    DrawControlArea(panel.Area(), panel.width, view);
    // All four profile handles lie on row 200: the curve's samples are dotted along that
    // row only, and the part edit, which adds three times an entry's height, moves nothing.
    int onRow = 0, elsewhere = 0;
    for (int32_t y = 0; y < kControlAreaRows; ++y)
        for (int32_t x = 0; x < kNaturalWidth; ++x)
            (y == 200 ? onRow : elsewhere) += panel.At(x, y) == kProfilePixel;
    EXPECT_GT(onRow, 60);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(panel.At(376, 200), kProfilePixel);  // the curve ends on handle 9
    for (int32_t i = 0; i < kEditProfileCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(view.editProfile[i][1], 0.0f, 1e-5f);
        EXPECT_EQ(view.editProfile[i][2], 0.0f);
        if (i > 0) {
            EXPECT_GT(view.editProfile[i][0], view.editProfile[i - 1][0]);
        }
    }
    // The fit spans all 80 samples: the first runs from -1, and the part edit's last entry
    // (t = 71/80) stops short of the curve's end at 1.
    EXPECT_NEAR(view.editProfile[0][0], -1.0f, 1e-5f);
    EXPECT_LT(view.editProfile[kEditProfileCount - 1][0], 0.8f);
}

TEST(ControlArea, RaisingTheSecondProfileHandleRaisesTheMiddleOnly)
{
    ViewState view = RestView();
    view.editSliders[slider::kProfile + 3] = 100;  // handle 7 up by 100 rows
    Panel panel(kNaturalWidth);
    DrawControlArea(panel.Area(), panel.width, view);

    // Drawn: the ends stay on row 200, the curve rises towards the handle between them.
    EXPECT_EQ(panel.At(376, 200), kProfilePixel);
    bool raised = false;
    for (int32_t x = 0; x < kNaturalWidth; ++x)
        for (int32_t y = 150; y < 170; ++y)
            raised |= panel.At(x, y) == kProfilePixel;
    EXPECT_TRUE(raised);

    // The profile: rows grow downwards, so the middle lies above (below in y) both ends by
    // far more than rounding.
    const float first = view.editProfile[0][1];
    const float middle = view.editProfile[40][1];
    const float last = view.editProfile[kEditProfileCount - 1][1];
    EXPECT_LT(middle, first - 0.1f);
    EXPECT_LT(middle, last - 0.1f);
}

}  // namespace
