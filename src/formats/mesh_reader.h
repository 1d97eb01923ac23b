#pragma once
// The contract of the mesh file readers. Each format has a pair of passes over the file
// image: the count pass finds how many vertices and faces the file holds (and whatever the
// read pass needs to know, such as the byte order), validating the counts against the
// bytes that are there before anyone allocates by them; the read pass fills arrays sized
// from those counts. Face indices written by a read pass are 0-based and local to the file.
//
// Both passes treat the image as untrusted: no read outside it, sizes checked with
// overflow-safe arithmetic, every face index below the vertex count and every coordinate
// finite, or the pass fails with a short text for the status line.
#include <cstdint>
#include <span>

#include "mesh/mesh.h"

// Success, or a failure with one short text that the status line shows.
struct ReadStatus {
    const char* failure = nullptr;  // static text; null on success
    bool Ok() const { return failure == nullptr; }
    static ReadStatus Fail(const char* text) { return {text}; }
};

enum class ByteOrder : uint8_t { kLittle, kBig };

struct MeshCounts {
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    ByteOrder byteOrder = ByteOrder::kLittle;  // used by the binary formats with a choice
};

// The largest object a file may describe. Far above anything the viewer can show, it
// keeps every derived size (counts plus headroom, 3 x faceCount corners) inside 32 bits.
inline constexpr uint32_t kMaxFileElements = 1u << 28;

// Count pass: fills counts from the image. Read pass: fills exactly counts.vertexCount
// vertices and counts.faceCount faces (the spans hold at least that many).
using CountPass = ReadStatus (*)(MeshCounts& counts, std::span<const uint8_t> file);
using ReadPass = ReadStatus (*)(std::span<Vertex> vertices, std::span<Face> faces,
                                std::span<const uint8_t> file, const MeshCounts& counts);

struct ReaderPair {
    CountPass count;
    ReadPass read;
};

// The checks every read pass ends with: every coordinate finite and every index below
// vertices.size(). Inf or NaN coordinates would poison the unit-box fit and every later
// float-to-pixel conversion; an index out of range makes every later step read and write
// outside the arrays.
ReadStatus CheckMeshPart(std::span<const Vertex> vertices, std::span<const Face> faces);
