#pragma once
// The spot light of light 0 at the vertices of "Spot light": per channel
// min(255, A + d B + d^32 C), d = max(0, n . l), l the unit vector from the vertex to the
// light's spot position (a vertex at the spot position gets d = 0).
#include <cstdint>

#include "base/vecmath.h"
#include "render/raster.h"

struct Lights;

// One vertex at view position p with view normal n; the fourth lane 0.
Float4 SpotLightColour(const Lights& lights, Vec3 p, Vec3 n);

// Vertices first .. last - 1 into colours[v], four at a time with the same operations per
// lane as SpotLightColour (square root and division are exact), so the same floats.
void SpotLightColours(const Lights& lights, const Vec3* positions, const Vec3* normals,
                      Float4* colours, uint32_t first, uint32_t last);
