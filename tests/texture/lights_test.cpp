#include "texture/lights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"

namespace {
uint32_t Channel(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }
}  // namespace

TEST(Lights, InitialMapsAndShade)
{
    Lights lights;
    InitLights(lights);
    // Light 0 points straight into the view: at the centre of the sphere map it is at full
    // strength, so blue, green, red reach its colourC (235, 255, 5) at least.
    const uint32_t centre = lights.sphereLightMap[256 * 512 + 256];
    EXPECT_GE(Channel(centre, 0), 235u);
    EXPECT_EQ(Channel(centre, 1), 255u);
    EXPECT_GE(Channel(centre, 2), 5u);
    EXPECT_EQ(Channel(centre, 3), 0xFFu);
    // Outside the unit disc the map still holds light, not a hole.
    EXPECT_NE(lights.sphereLightMap[0] & 0xFFFFFF, 0u);
    // Its spot sits on the centre texel of the spot map at full brightness (blue 235, green
    // 255; red is light 2's dim edge, which outshines light 0's red of 5).
    EXPECT_EQ(lights.spotLightMap[256 * 512 + 256] & 0xFFFF, 0xFFEBu);
    EXPECT_LT(lights.spotLightMap[256 * 512 + 270] & 0xFFFF, 0xFFEBu);

    const Light& l = lights.light[0];
    EXPECT_EQ(ShadeLight(1.0f, l.colourA, l.colourB, l.colourC), 0xFF05FFEBu);
    // d = 0 leaves B * C / (A + B + C): blue 15 * 235 / 301 = 11.7, green 99 * 255 / 425 =
    // 59.4, red 17 * 5 / 33 = 2.6.
    EXPECT_EQ(ShadeLight(0.0f, l.colourA, l.colourB, l.colourC), 0xFF033B0Cu);
    // The spot of light 0 sits 500 units in front of the view.
    EXPECT_NEAR(lights.spotPositions[0][2], 500.0f / std::sqrt(1.02f), 0.01f);
}

TEST(Lights, RandomLightsStayInTheirRanges)
{
    Random random;
    Lights lights;
    InitLights(lights);
    for (int round = 0; round < 6; ++round) {
        RandomizeLights(lights, random);
        for (int i = 0; i < kLightCount; ++i) {
            const Light& l = lights.light[i];
            for (int j = 0; j < 3; ++j) {
                ASSERT_GE(l.colourC[j], 230);
                ASSERT_LE(l.colourC[j], 254);
                ASSERT_GE(l.colourA[j], 70);
                ASSERT_LT(l.colourA[j], l.colourC[j]);
                ASSERT_GE(l.colourB[j], 1);
                ASSERT_LT(l.colourB[j], l.colourA[j]);
            }
            const float length = Dot3(l.direction, l.direction);
            ASSERT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-5f);
            const LightShade& s = lights.shade[i];
            ASSERT_LE(s.direction[2], 0.0f);  // always towards negative z
            ASSERT_FLOAT_EQ(lights.spotPositions[i][2], -500.0f * s.direction[2]);
        }
    }
}
