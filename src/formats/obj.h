#pragma once
// The OBJ text format, its polygon part: "v X Y Z [W]" lines give the vertices (numbered
// from 1 in file order; W and any further numbers, such as vertex colours, are ignored)
// and "f" lines the faces, each corner written "a", "a/t", "a//n" or "a/t/n" of which only
// the vertex number a is used. A negative number counts back from the last vertex read
// before the face (-1 is that vertex). A face of n corners becomes the fan (1, 2, 3),
// (1, 3, 4), ... (1, n-1, n). Texture coordinates, normals, groups, objects, smoothing,
// materials and any other statement are skipped; the material library a file names is
// never opened. "#" starts a comment to the end of the line.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/block.h"
#include "formats/mesh_reader.h"

// True when the first line that is neither blank nor a comment begins with one of the
// statements "v", "vt", "vn", "vp", "f", "o", "g", "s", "usemtl" or "mtllib" and a blank.
// No other format the program reads begins so (the text formats begin with "Am" or
// "solid").
bool IsObj(std::span<const uint8_t> file);

// Count pass: the "v" lines, and the triangles the "f" lines give (n - 2 for n corners).
ReadStatus CountObj(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: the vertices and the fanned faces. Fails with a short text on a bad number, a
// vertex number 0 or out of range, and a face of fewer than three corners.
ReadStatus ReadObj(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);

// Builds the text of the object into `out`, sized here: a comment line, then "v X Y Z" per
// vertex with the shortest text that reads back to the same float, then "f A B C" per face
// (numbers from 1). Returns its length in bytes.
size_t FormatObj(Block<uint8_t>& out, std::span<const Vertex> vertices,
                 std::span<const Face> faces);
