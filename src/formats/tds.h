#pragma once
// The binary 3DS format: a tree of chunks, each a 16-bit identifier and a 32-bit length
// (little-endian) that counts its 6-byte header, its own data and all its sub-chunks. The
// reader takes the triangle meshes of every object block and passes over everything else
// (materials, lights, cameras, keyframes, mapping coordinates). Files begin with "MM".
#include <cstddef>
#include <span>

#include "base/block.h"
#include "formats/mesh_reader.h"

// Count pass: the main chunk's length must equal the file size. Then walks every object
// block of the editor chunk and sums the vertices and faces of their triangle meshes. A
// chunk that is malformed (length below its header, or reaching past its parent) ends the
// walk, and what was found before it is loaded; a face index at or above its object's
// vertex count fails the file.
ReadStatus Count3ds(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: the same walk, copying the vertices and the faces, each face's indices raised
// by the vertices of all earlier object blocks so they index the joined arrays.
ReadStatus Read3ds(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);

// Objects of up to 65,535 vertices and faces fit the format's 16-bit counts.
inline constexpr uint32_t kTdsMaxObjectElements = 65535;

// Builds the file into `out`; returns its length, or 0 when the object would exceed the
// format's 32-bit chunk lengths. An object within the 16-bit counts is written as one
// object block with its vertices and faces unchanged. A larger one becomes object blocks of
// at most 65,535 faces and 65,535 vertices each, every face written once with its winding,
// each block holding only the vertices its faces use: connected parts that fit a block are
// kept whole (their vertices written once), and a part larger than a block is cut into
// compact regions whose seam vertices are written once per block. Object names are empty.
// Every index must be below the number of positions.
size_t Format3ds(Block<uint8_t>& out, std::span<const Vec3> positions, std::span<const Face> faces);
