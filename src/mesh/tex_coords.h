#pragma once
// Texture coordinates of the vertices: where each vertex reads the 512 x 512 texture.
#include <cstdint>

struct Mesh;

enum class TextureMapping : uint8_t {
    kXy = 0,         // "xy coordinates"
    kXz = 1,         // "xz coordinates"
    kYz = 2,         // "yz coordinates"
    kSpherical = 3,  // "spherical"
};

// Fills mesh.texCoords and mesh.texelCoords for every vertex. Planar modes take two model
// coordinates (a, b) and give u = a * (0.5 * scale) + 256, v = b * (0.5 * scale) + 256;
// texel coordinates are the same rounded to nearest (ties to even) and saturated to int16.
// The arrays must hold vertexCount entries.
void MapTextureCoordinates(Mesh& mesh, TextureMapping mapping, float scale);
