#pragma once
// The three fixed lights of the scene and the two maps precomputed from them, so that the
// shading modes look light up instead of computing it per pixel.
//
// Each light exists in two forms: the Light record ("random lights" draws it anew, the maps
// are built from it) and the LightShade record the per-pixel modes read, with the spot
// positions derived from it. The maps use the texel format of the texture (bytes blue,
// green, red, fourth; row-major, 512 x 512) with the fourth byte 0xFF.
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"

struct Random;

inline constexpr int32_t kLightCount = 3;
inline constexpr int32_t kLightMapSize = 512;

struct Light {
    Vec3 direction;
    uint16_t colourA[4];  // blue, green, red weights; the fourth word is 0
    uint16_t colourB[4];
    uint16_t colourC[4];  // blue, green, red, fourth
    uint16_t spare = 5;   // kept with the record; nothing here reads it
};

struct alignas(16) LightShade {
    float direction[4];  // unit (x, y, z, 0)
    float diffuse[4];    // colourA / 2 (blue, green, red, 0)
    float ambient[4];    // colourB / 2
    float specular[4];   // colourC
};

struct Lights {
    Light light[kLightCount];
    LightShade shade[kLightCount];
    float spotPositions[kLightCount][4];  // -500 * shade direction, fourth lane 0
    Block<uint32_t> sphereLightMap;       // a lit unit sphere, looked up by a normal
    Block<uint32_t> spotLightMap;         // circular spots of light on a plane
};

// The initial records and the start-up sequence: NormalizeLights, the LightShade directions
// made unit length, both maps built, PlaceSpotLights.
void InitLights(Lights& lights);

// "random lights": draws new Light records with `random` (directions pointing to negative
// z, colourC 230..254, colourA from 70 up to it, colourB from 1 up to colourA), derives the
// LightShade records from the raw directions, then NormalizeLights, PlaceSpotLights and both
// maps, in that order.
void RandomizeLights(Lights& lights, Random& random);

// Each Light direction divided by its length (a zero direction stays zero).
void NormalizeLights(Lights& lights);
// spotPositions[i] = -500 * shade[i].direction.
void PlaceSpotLights(Lights& lights);

// A colour for the intensity d in [0, 1]: per channel (B + A d + C d^16) * C / (A + B + C),
// rounded and saturated to 0..255; the fourth byte is 0xFF. d = 1 gives C.
uint32_t ShadeLight(float d, const uint16_t colourA[4], const uint16_t colourB[4],
                    const uint16_t colourC[4]);

// Texel (row r, column k): the normal (a, b, -sqrt|a^2 + b^2 - 1|) with a = (r - 256) / 256
// and b = (k - 256) / 256 (the row gives the first component), lit by each light with
// d = its direction . normal clamped to [0, 1]; the per-channel maximum of the three.
void BuildSphereLightMap(Lights& lights);
// Texel (row r, column k): for each light, d = (255 - distance of (k - 256, r - 256) from
// (256 lx, 256 ly)) * 1.05 / 255 clamped to [0, 1]; the per-channel maximum of the three.
void BuildSpotLightMap(Lights& lights);
