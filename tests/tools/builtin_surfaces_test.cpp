#include "tools/builtin_surfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

TEST(BuiltinSurfaces, CountsIndicesAndRange)
{
    struct Case {
        const char* name;
        BuiltinObject object;
        size_t points, patches;
    };
    const Case cases[] = {
        {"spoon", BuiltinObject::kSpoon, 256, 16},
        {"cup", BuiltinObject::kCup, 251, 26},
        {"pot", BuiltinObject::kPot, 306, 32},
        {"cube", BuiltinObject::kCube, 56, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltinSurface s = GetBuiltinSurface(c.object);
        EXPECT_EQ(s.points.size(), c.points);
        EXPECT_EQ(s.patches.size(), c.patches);
        for (const auto& patch : s.patches)
            for (uint16_t index : patch)
                ASSERT_LT(index, s.points.size());
        float largest = 0;
        for (const Vec3& p : s.points)
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        EXPECT_NEAR(largest, 1.0f, 0.02f) << "fitted into about [-1, 1]";
    }
}

// The deformations address the cube by number (patch 0 as the patch net, patches 0-3 as the
// volume lattice, markers 0-47), so the numbering is checked against values written out by
// hand, not rebuilt by the generator's own rule.
TEST(BuiltinSurfaces, CubeKeepsItsNumbering)
{
    using Patch = std::array<uint16_t, 16>;
    const struct {
        size_t patch;
        Patch indices;
    } patches[] = {
        {1, {0, 1, 2, 3, 32, 33, 34, 35, 36, 37, 38, 39, 16, 17, 18, 19}},
        {3, {12, 13, 14, 15, 40, 41, 42, 43, 44, 45, 46, 47, 28, 29, 30, 31}},
        {4, {0, 32, 36, 16, 4, 48, 51, 20, 8, 49, 50, 24, 12, 40, 44, 28}},
        {5, {3, 35, 39, 19, 7, 54, 52, 23, 11, 53, 55, 27, 15, 43, 47, 31}},
    };
    const BuiltinSurface cube = GetBuiltinSurface(BuiltinObject::kCube);
    for (const auto& c : patches) {
        SCOPED_TRACE(c.patch);
        EXPECT_EQ(std::to_array(cube.patches[c.patch]), c.indices);
    }
    for (uint16_t i = 0; i < 16; ++i) {
        EXPECT_EQ(cube.patches[0][i], i);
        EXPECT_EQ(cube.patches[2][i], i + 16);
    }

    constexpr float t = 1.0f / 3;
    const struct {
        size_t index;
        Vec3 at;
    } points[] = {
        {0, {-1, -1, 1}},   {1, {-t, -1, 1}},   {4, {-1, -t, 1}},  {15, {1, 1, 1}},
        {16, {-1, -1, -1}}, {31, {1, 1, -1}},   {32, {-1, -1, t}}, {36, {-1, -1, -t}},
        {40, {-1, 1, t}},   {47, {1, 1, -t}},   {48, {-1, -t, t}}, {49, {-1, t, t}},
        {50, {-1, t, -t}},  {51, {-1, -t, -t}}, {52, {1, -t, -t}}, {53, {1, t, t}},
        {54, {1, -t, t}},   {55, {1, t, -t}},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.index);
        const Vec3 p = cube.points[c.index];
        EXPECT_NEAR(p.x, c.at.x, 1e-5);
        EXPECT_NEAR(p.y, c.at.y, 1e-5);
        EXPECT_NEAR(p.z, c.at.z, 1e-5);
    }
}

// Unedited, the cube is [-1, 1]^3: every patch is one whole face, its net an even 4 x 4
// grid on that face (so the bicubic surface is the flat square itself), the six patches
// cover the six faces, and every lattice point belongs to some patch.
TEST(BuiltinSurfaces, UneditedCubeIsACube)
{
    const BuiltinSurface cube = GetBuiltinSurface(BuiltinObject::kCube);
    ASSERT_EQ(cube.points.size(), size_t(kLatticePointCount));
    auto coord = [](Vec3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    bool faceSeen[3][2] = {};
    bool pointUsed[kLatticePointCount] = {};
    for (size_t k = 0; k < cube.patches.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& patch = cube.patches[k];
        for (uint16_t i : patch)
            pointUsed[i] = true;
        // The face: the one axis on which all 16 points sit at -1 or 1.
        int faceAxis = -1;
        for (int axis = 0; axis < 3; ++axis) {
            const float first = coord(cube.points[patch[0]], axis);
            bool flat = std::fabs(std::fabs(first) - 1) < 1e-6f;
            for (uint16_t i : patch)
                flat = flat && coord(cube.points[i], axis) == first;
            if (flat) {
                EXPECT_EQ(faceAxis, -1) << "flat along two axes";
                faceAxis = axis;
            }
        }
        ASSERT_NE(faceAxis, -1) << "not flat on a face";
        bool& seen = faceSeen[faceAxis][coord(cube.points[patch[0]], faceAxis) > 0];
        EXPECT_FALSE(seen) << "face covered twice";
        seen = true;
        // An even grid: each step along a row, and each step along a column, is the same
        // 2/3 move along one of the face's two axes, the two steps at right angles.
        const Vec3 rowStep = cube.points[patch[1]] - cube.points[patch[0]];
        const Vec3 columnStep = cube.points[patch[4]] - cube.points[patch[0]];
        EXPECT_NEAR(std::sqrt(Dot3(rowStep, rowStep)), 2.0f / 3, 1e-5);
        EXPECT_NEAR(std::sqrt(Dot3(columnStep, columnStep)), 2.0f / 3, 1e-5);
        EXPECT_NEAR(Dot3(rowStep, columnStep), 0.0f, 1e-6);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const Vec3 expected =
                    cube.points[patch[0]] + rowStep * float(c) + columnStep * float(r);
                const Vec3 got = cube.points[patch[4 * r + c]];
                EXPECT_NEAR(got.x, expected.x, 1e-5) << r << ", " << c;
                EXPECT_NEAR(got.y, expected.y, 1e-5) << r << ", " << c;
                EXPECT_NEAR(got.z, expected.z, 1e-5) << r << ", " << c;
            }
    }
    for (const auto& axis : faceSeen)
        EXPECT_TRUE(axis[0] && axis[1]);
    for (int i = 0; i < kLatticePointCount; ++i)
        EXPECT_TRUE(pointUsed[i]) << "point " << i << " on no patch";
}

TEST(BuiltinSurfaces, PotStandsUprightInTheView)
{
    // The view draws object y downwards, so "up" is -y: the lid (patches 20..27) lies at
    // smaller y than the bottom (patches 28..31).
    const BuiltinSurface pot = GetBuiltinSurface(BuiltinObject::kPot);
    auto meanY = [&](size_t first, size_t count) {
        double sum = 0;
        for (size_t p = first; p < first + count; ++p)
            for (uint16_t i : pot.patches[p])
                sum += pot.points[i].y;
        return sum / double(16 * count);
    };
    EXPECT_LT(meanY(20, 8), meanY(28, 4));
}

}  // namespace
