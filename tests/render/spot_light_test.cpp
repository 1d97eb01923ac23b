#include "render/spot_light.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/random.h"
#include "texture/lights.h"

TEST(SpotLight, FourVerticesAtOnceGiveTheFloatsOfOneAtATime)
{
    Lights lights;
    InitLights(lights);
    const float* P = lights.spotPositions[0];
    // Random vertices and normals, and the edge cases: a vertex at the spot position (no
    // direction), a zero normal, a normal facing away, far-off values. 23 vertices, so the
    // last three take the one-at-a-time path.
    std::vector<Vec3> positions = {{P[0], P[1], P[2]}, {0, 0, 0}, {1e6f, -1e6f, 3e5f}};
    std::vector<Vec3> normals = {{0, 0, -1}, {0, 0, 0}, {0.3f, 0.4f, 0.866f}};
    Random random{12345};
    while (positions.size() < 23) {
        const auto coordinate = [&] { return float(RandomRange(random, 0, 2000) - 1000) / 3.0f; };
        positions.push_back({coordinate(), coordinate(), coordinate()});
        Vec3 n{coordinate(), coordinate(), coordinate()};
        Normalize3(n);
        normals.push_back(n);
    }
    std::vector<Float4> colours(positions.size());
    SpotLightColours(lights, positions.data(), normals.data(), colours.data(), 0,
                     uint32_t(positions.size()));
    int lit = 0;
    for (size_t v = 0; v < positions.size(); ++v) {
        const Float4 alone = SpotLightColour(lights, positions[v], normals[v]);
        EXPECT_EQ(std::memcmp(&alone, &colours[v], sizeof alone), 0) << "vertex " << v;
        lit += alone[0] > float(lights.light[0].colourA[0]) ? 1 : 0;
    }
    EXPECT_GT(lit, 3);  // the cases reach the lit side, not only the ambient
}
