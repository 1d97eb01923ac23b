#pragma once
// Binary PLY in the one shape the program writes: vertices of three floats, faces of a
// one-byte corner count 3 and three 32-bit indices, little- or big-endian. The header is
// read by key words, not interpreted: "element vertex N" and "element face M" give the
// counts, the format line the byte order, "end_header" and one line-end byte the start of
// the data. Files begin with "pl".
#include <cstddef>
#include <span>

#include "base/block.h"
#include "formats/mesh_reader.h"

// Count pass: the counts and the byte order; checks that the data they describe (12 bytes
// per vertex, 13 per face) lies inside the file.
ReadStatus CountPly(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: copies the vertices (byte-reversed for big-endian files) and the faces, whose
// corner count byte must be 3: faces of another size would shift every later record.
ReadStatus ReadPly(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);

// Builds the little-endian file into `out`; returns its length.
size_t FormatPly(Block<uint8_t>& out, std::span<const Vertex> vertices,
                 std::span<const Face> faces);
