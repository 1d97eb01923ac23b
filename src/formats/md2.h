#pragma once
// The MD2 animated-model format; only the first animation frame is taken. Little-endian.
// Files begin with "IDP2".
#include <span>

#include "formats/mesh_reader.h"

// Count pass: the vertex count per frame (at 24) and the triangle count (at 32), both
// checked against the triangle list and the first frame they describe.
ReadStatus CountMd2(MeshCounts& counts, std::span<const uint8_t> file);

// Read pass: the triangles' vertex indices (texture indices skipped) and the first frame's
// vertices, each byte coordinate times the frame's scale plus its translation.
ReadStatus ReadMd2(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts);
