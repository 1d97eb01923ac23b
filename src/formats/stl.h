#pragma once
// Binary STL output: an 80-byte header, the face count, then per face its unit normal, its
// three corners and a zero attribute word. Little-endian.
#include <cstddef>
#include <span>

#include "base/block.h"
#include "mesh/mesh.h"

// Every corner is written shifted by +3.0 on each axis: the rebuild keeps the object inside
// [-1, 1] on its longest axis, so the shift puts it wholly in positive coordinates, which
// some printing tools expect. Returns the length, 84 + 50 per face.
size_t FormatStl(Block<uint8_t>& out, std::span<const Vec3> faceNormals,
                 std::span<const Vertex> vertices, std::span<const Face> faces);
