/*
 * Sets up the lights, either from fixed tables or from random draws, and bakes their combined
 * colour into two lookup maps. Both map builders turn a texel into an intensity per light, pass it
 * to ShadeLight and keep the brightest value per channel. The maps depend on the Light records and
 * the spot positions on the LightShade records, so each must be rebuilt after its source changes,
 * and the directions must be normalised first.
 */
#include "texture/lights.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"

namespace {

// These directions are not all of unit length; InitLights normalises its copies before building
// the maps.
constexpr Light kInitialLights[kLightCount] = {
    {{0.0f, 0.0f, -1.0f}, {51, 71, 11, 0}, {15, 99, 17, 0}, {235, 255, 5, 0}, 5},
    {{-0.3f, 0.3f, -1.0f}, {1, 255, 1, 0}, {1, 1, 1, 0}, {200, 255, 255, 0}, 5},
    {{0.3f, -0.3f, -1.0f}, {13, 1, 1, 0}, {70, 30, 70, 0}, {25, 255, 255, 0}, 5},
};

// note: the initial shade records are not derived from the Light records; they keep these
// values until the first "random lights".
constexpr LightShade kInitialShades[kLightCount] = {
    {{0.1f, 0.1f, -1.0f, 0.0f}, {50, 49, 44, 0}, {30, 41, 30, 0}, {235, 235, 5, 1}},
    {{-0.5f, -0.5f, -1.0f, 0.0f}, {32, 27, 17, 0}, {1, 1, 1, 0}, {253, 253, 235, 0}},
    {{0.5f, 0.5f, -1.0f, 0.0f}, {13, 1, 1, 0}, {7, 3, 7, 0}, {25, 255, 253, 0}},
};

void NormalizeShadeDirection(LightShade& shade)
{
    Vec3 d{shade.direction[0], shade.direction[1], shade.direction[2]};
    Normalize3(d);
    shade.direction[0] = d.x;
    shade.direction[1] = d.y;
    shade.direction[2] = d.z;
    shade.direction[3] = 0.0f;
}

// Compares byte by byte, not as whole numbers: 0xFF102030 and 0xFF300510 give 0xFF302030.
uint32_t ChannelMax(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= std::max((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
    return r;
}

// Allocates only when the size is wrong, so later rebuilds reuse the memory. Old texels may
// remain, but both builders overwrite the whole map.
void EnsureMaps(Lights& lights)
{
    if (lights.sphereLightMap.size() != size_t(kLightMapSize * kLightMapSize))
        lights.sphereLightMap.Reset(kLightMapSize * kLightMapSize);
    if (lights.spotLightMap.size() != size_t(kLightMapSize * kLightMapSize))
        lights.spotLightMap.Reset(kLightMapSize * kLightMapSize);
}

}  // namespace

// The order matters: the maps read the normalised Light directions, and PlaceSpotLights reads the
// normalised shade directions.
void InitLights(Lights& lights)
{
    for (int i = 0; i < kLightCount; ++i) {
        lights.light[i] = kInitialLights[i];
        lights.shade[i] = kInitialShades[i];
    }
    NormalizeLights(lights);
    for (LightShade& shade : lights.shade)
        NormalizeShadeDirection(shade);
    BuildSphereLightMap(lights);
    BuildSpotLightMap(lights);
    PlaceSpotLights(lights);
}

void RandomizeLights(Lights& lights, Random& random)
{
    for (int i = 0; i < kLightCount; ++i) {
        Light& light = lights.light[i];
        light.direction.x = float(RandomRange(random, 0, 800) - 400) / 400.0f;
        light.direction.y = float(RandomRange(random, 0, 800) - 400) / 400.0f;
        light.direction.z = -float(RandomRange(random, 0, 1000)) / 800.0f;
        // C is drawn first because it is the upper limit for A, which in turn limits B. With C =
        // 230, A is 70 to 229, so the range for B is never empty. The fourth draw also advances
        // the generator, so dropping it would change all later values.
        for (int j = 0; j < 4; ++j)
            light.colourC[j] = uint16_t(RandomRange(random, 230, 255));
        for (int j = 0; j < 3; ++j)
            light.colourA[j] = uint16_t(RandomRange(random, 70, light.colourC[j]));
        for (int j = 0; j < 3; ++j)
            light.colourB[j] = uint16_t(RandomRange(random, 1, light.colourA[j]));
        light.colourA[3] = light.colourB[3] = 0;

        // Derived from the raw direction, forced to point towards negative z.
        LightShade& shade = lights.shade[i];
        shade.direction[0] = light.direction.x;
        shade.direction[1] = light.direction.y;
        shade.direction[2] = -std::fabs(light.direction.z);
        NormalizeShadeDirection(shade);
        for (int j = 0; j < 3; ++j) {
            // The shift halves in integers and drops the remainder: 201 becomes 100.
            shade.diffuse[j] = float(light.colourA[j] >> 1);
            shade.ambient[j] = float(light.colourB[j] >> 1);
            shade.specular[j] = float(light.colourC[j]);
        }
        shade.diffuse[3] = shade.ambient[3] = shade.specular[3] = 0.0f;
    }
    NormalizeLights(lights);
    PlaceSpotLights(lights);
    BuildSphereLightMap(lights);
    BuildSpotLightMap(lights);
}

void NormalizeLights(Lights& lights)
{
    for (Light& light : lights.light)
        Normalize3(light.direction);
}

// Steps back 500 units against the light's direction: (0.6, 0, -0.8) puts the spot at (-300, 0,
// 400).
void PlaceSpotLights(Lights& lights)
{
    for (int i = 0; i < kLightCount; ++i) {
        for (int j = 0; j < 3; ++j)
            lights.spotPositions[i][j] = -500.0f * lights.shade[i].direction[j];
        lights.spotPositions[i][3] = 0.0f;
    }
}

uint32_t ShadeLight(float d, const uint16_t colourA[4], const uint16_t colourB[4],
                    const uint16_t colourC[4])
{
    // Squaring four times gives d^16, which confines the C term to a narrow highlight: d = 0.9
    // leaves only about 0.19 of it.
    float d16 = d * d;
    d16 *= d16;
    d16 *= d16;
    d16 *= d16;
    uint32_t colour = 0xFF000000u;
    for (int j = 0; j < 3; ++j) {
        const float a = colourA[j], b = colourB[j], c = colourC[j];
        const float sum = a + b + c;
        // Dividing by the sum keeps the result at or below C for d in [0, 1]. With A = 100, B = 50
        // and C = 250, d = 0 gives 31 and d = 1 gives 250. The test on the sum avoids 0 / 0 for a
        // channel whose weights are all zero.
        const float value = sum > 0.0f ? (b + a * d + c * d16) * c / sum : 0.0f;
        const float rounded = std::nearbyint(std::clamp(value, 0.0f, 255.0f));
        colour |= uint32_t(rounded) << (8 * j);
    }
    return colour;
}

void BuildSphereLightMap(Lights& lights)
{
    EnsureMaps(lights);
    uint32_t* map = lights.sphereLightMap.data();
    for (int32_t r = 0; r < kLightMapSize; ++r) {
        for (int32_t k = 0; k < kLightMapSize; ++k) {
            const float a = float(r - 256) / 256.0f, b = float(k - 256) / 256.0f;
            // The absolute value gives texels outside the unit disc a normal too, so the
            // map has no hole where a normal slightly longer than 1 looks it up.
            const Vec3 n{a, b, -std::sqrt(std::fabs(a * a + b * b - 1.0f))};
            uint32_t texel = 0xFF000000u;
            for (const Light& light : lights.light) {
                // Outside the disc the normal is longer than 1, as at texel (0, 0) with (-1, -1,
                // -1), so the product can exceed 1. Lights behind the surface clamp to 0 and still
                // add their B term.
                const float d = std::clamp(Dot3(light.direction, n), 0.0f, 1.0f);
                texel =
                    ChannelMax(texel, ShadeLight(d, light.colourA, light.colourB, light.colourC));
            }
            map[r * kLightMapSize + k] = texel;
        }
    }
}

void BuildSpotLightMap(Lights& lights)
{
    EnsureMaps(lights);
    uint32_t* map = lights.spotLightMap.data();
    for (int32_t r = 0; r < kLightMapSize; ++r) {
        for (int32_t k = 0; k < kLightMapSize; ++k) {
            uint32_t texel = 0xFF000000u;
            for (const Light& light : lights.light) {
                // Here the column goes with x and the row with y, the reverse of the sphere map. A
                // direction of (0.6, 0, -0.8) centres its spot at column 409.6, row 256.
                const float dx = float(k - 256) - 256.0f * light.direction.x;
                const float dy = float(r - 256) - 256.0f * light.direction.y;
                const float dist = std::sqrt(dx * dx + dy * dy);
                // The factor 1.05 saturates d within about 12 texels of the centre, giving a flat
                // core. From 255 texels outwards d is 0.
                const float d = std::clamp((255.0f - dist) * 1.05f / 255.0f, 0.0f, 1.0f);
                texel =
                    ChannelMax(texel, ShadeLight(d, light.colourA, light.colourB, light.colourC));
            }
            map[r * kLightMapSize + k] = texel;
        }
    }
}
