#pragma once
// STL, binary and text. Binary: an 80-byte free-text header, the face count (u32), then per
// face its normal, its three corners (three floats each) and a 16-bit attribute word: 50
// bytes, little-endian. Text: "solid NAME", then per face "facet normal X Y Z", "outer loop",
// three "vertex X Y Z" lines, "endloop", "endfacet", and "endsolid NAME" at the end.
//
// The file stores every face with its own three corners. The readers weld corners whose
// positions are exactly equal (the same bits, except that -0 and +0 are the same
// coordinate and are read as +0) into one vertex, numbered in the order of first
// appearance, so that edges and chunks join the faces that meet. The stored normals and
// attribute words are ignored: the rebuild computes normals from the corners.
#include <cstddef>
#include <span>

#include "base/block.h"
#include "formats/mesh_reader.h"
#include "mesh/mesh.h"

// Every corner is written shifted by +3.0 on each axis: the rebuild keeps the object inside
// [-1, 1] on its longest axis, so the shift puts it wholly in positive coordinates, which
// some printing tools expect. Returns the length, 84 + 50 per face.
size_t FormatStl(Block<uint8_t>& out, std::span<const Vec3> faceNormals,
                 std::span<const Vertex> vertices, std::span<const Face> faces);

// True when the image is a binary STL: at least 84 bytes and exactly 84 + 50 x the count at
// byte 80. Decided by size, not by the header: many binary files begin with "solid" too.
bool IsBinaryStl(std::span<const uint8_t> file);
// True when the image begins, after any blanks, with "solid" and a blank or line end.
bool IsTextStl(std::span<const uint8_t> file);

// Count pass: a binary file (by IsBinaryStl) or else a text file; reads and checks every
// corner (finite coordinates) and welds them to count the vertices. faceCount is the
// number of facets.
ReadStatus CountStl(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: the same corners welded again into exactly counts.vertexCount vertices and
// counts.faceCount faces; a file that does not give those counts fails.
ReadStatus ReadStl(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);
