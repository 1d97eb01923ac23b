#pragma once
// The LWO object format in its older layout (form type "LWOB"): big-endian points in a
// "PNTS" chunk and polygons in a "POLS" chunk. Only triangles are read; a file holding any
// other polygon, or the newer layout whose polygon list starts with a type word, fails.
// Files begin with "FORM".
#include <span>

#include "formats/mesh_reader.h"

// Count pass: the first "PNTS" gives size / 12 points; the next "POLS" behind the point
// data gives size / 10 faces, as if every polygon were a triangle.
ReadStatus CountLwo(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: the points, then the polygons; a corner count other than 3 fails.
ReadStatus ReadLwo(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);
