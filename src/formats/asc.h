#pragma once
// The ASC text format: a header line with the counts, one line per vertex with its three
// coordinates, one line per face with its three vertex numbers. The reader finds its way by
// key words and digits rather than by lines, so spacing, line ends and extra lines
// (mapping coordinates, materials, smoothing) do not matter. Files begin with "Am"
// ("Ambient light color"). A file with several objects yields its first object.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/block.h"
#include "formats/mesh_reader.h"

// Count pass: the number after the first "Vertices" and the number after the next "Face".
ReadStatus CountAsc(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: after the counts, the next "Vert" (the list heading), then for each vertex the
// next "Vert" and the numbers after the next "X", "Y" and "Z"; then the next "Face" (the list
// heading), then for each face the next "Face", its number, and the next three numbers.
ReadStatus ReadAsc(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);

// Builds the text of the object (CR LF line ends, coordinates with at most 7 truncated
// fraction digits) into `out`, sized here; returns its length in bytes.
size_t FormatAsc(Block<uint8_t>& out, std::span<const Vertex> vertices,
                 std::span<const Face> faces);
