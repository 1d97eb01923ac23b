#pragma once
// Helpers for the file format tests: running a reader pair on bytes built in a test, and
// reading the test data of the repository (tests/data).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/block.h"
#include "formats/load_object.h"
#include "formats/mesh_reader.h"

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline Bytes BytesOf(const Block<uint8_t>& block, size_t length)
{
    return Bytes(block.data(), block.data() + length);
}

// What a reader pair made of a file: the count pass, then (if it succeeded) the read pass
// into arrays of exactly the counted sizes.
struct Parsed {
    ReadStatus status;
    MeshCounts counts;
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};

inline Parsed Parse(MeshFormat format, const Bytes& file)
{
    Parsed p;
    const ReaderPair reader = ReaderFor(format);
    p.status = reader.count(p.counts, file);
    if (!p.status.Ok())
        return p;
    // Blocks, not vectors: the readers may rely on nothing beyond the counted sizes, and a
    // Block of zero elements still has a valid (null) start.
    Block<Vertex> v(p.counts.vertexCount);
    Block<Face> f(p.counts.faceCount);
    p.status = reader.read(v.span(), f.span(), file, p.counts);
    p.vertices.assign(v.begin(), v.end());
    p.faces.assign(f.begin(), f.end());
    return p;
}

inline bool SameVertex(Vertex a, Vertex b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline std::string DataPath(const std::string& relative)
{
    return std::string(VESKARO_DATA_DIR) + "/" + relative;
}

// The file's bytes, or empty when the file is not there.
inline Bytes ReadDataFile(const std::string& relative)
{
    std::ifstream in(DataPath(relative), std::ios::binary);
    if (!in)
        return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test data is part of the repository: a missing file is a broken checkout, not a
// reason to skip.
#define ASSERT_DATA(bytes)                                                                         \
    ASSERT_FALSE((bytes).empty()) << "test data not found under " << VESKARO_DATA_DIR
