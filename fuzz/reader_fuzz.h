#pragma once
// The body every reader's fuzz target shares: the count pass on arbitrary bytes, then,
// when it accepts them, the read pass into arrays of exactly the counted sizes.
//
// note: the arrays are plain heap arrays, not Blocks. A Block keeps 64 bytes of padding
// behind its last element (and large ones are pages of their own), so a read pass that
// wrote one element too far would land in memory AddressSanitizer considers valid; here
// its redzone starts right behind the last counted element.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/load_object.h"

inline int FuzzReaderPair(MeshFormat format, const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    const ReaderPair reader = ReaderFor(format);
    MeshCounts counts;
    if (!reader.count(counts, file).Ok())
        return 0;
    std::vector<Vertex> vertices(counts.vertexCount);
    std::vector<Face> faces(counts.faceCount);
    const ReadStatus status = reader.read(vertices, faces, file, counts);
    if (status.Ok()) {
        // A read that succeeds hands the rest of the program a valid part.
        for (const Face& f : faces)
            if (f.a >= counts.vertexCount || f.b >= counts.vertexCount || f.c >= counts.vertexCount)
                __builtin_trap();
    }
    return 0;
}
