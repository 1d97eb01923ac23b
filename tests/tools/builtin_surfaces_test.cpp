#include "tools/builtin_surfaces.h"

#include <gtest/gtest.h>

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

TEST(BuiltinSurfaces, CubeIsTheLatticeSurface)
{
    const BuiltinSurface cube = GetBuiltinSurface(BuiltinObject::kCube);
    const Vec3 first[4] = {{-1, -1, 1}, {-1.0f / 3, -1, 1}, {1.0f / 3, -1, 1}, {1, -1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(cube.points[size_t(i)].x, first[i].x, 1e-5);
        EXPECT_NEAR(cube.points[size_t(i)].y, first[i].y, 1e-5);
        EXPECT_NEAR(cube.points[size_t(i)].z, first[i].z, 1e-5);
    }
    // Every point lies on the surface of the [-1, 1] cube; none repeats.
    for (size_t i = 0; i < cube.points.size(); ++i) {
        const Vec3 p = cube.points[i];
        EXPECT_TRUE(std::fabs(p.x) > 0.99f || std::fabs(p.y) > 0.99f || std::fabs(p.z) > 0.99f);
        for (size_t j = 0; j < i; ++j) {
            const Vec3 q = cube.points[j];
            EXPECT_FALSE(p.x == q.x && p.y == q.y && p.z == q.z) << i << " repeats " << j;
        }
    }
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
