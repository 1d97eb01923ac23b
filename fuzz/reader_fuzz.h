#pragma once
// The body every reader's fuzz target shares: the count pass on arbitrary bytes, then,
// when it accepts them, the read pass into arrays of exactly the counted sizes (Blocks, so
// AddressSanitizer sees any write past them through the block's own bounds).
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/block.h"
#include "formats/load_object.h"

inline int FuzzReaderPair(MeshFormat format, const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    const ReaderPair reader = ReaderFor(format);
    MeshCounts counts;
    if (!reader.count(counts, file).Ok())
        return 0;
    Block<Vertex> vertices(counts.vertexCount, BlockFill::kAny);
    Block<Face> faces(counts.faceCount, BlockFill::kAny);
    const ReadStatus status = reader.read(vertices.span(), faces.span(), file, counts);
    if (status.Ok()) {
        // A read that succeeds hands the rest of the program a valid part.
        for (const Face& f : faces)
            if (f.a >= counts.vertexCount || f.b >= counts.vertexCount || f.c >= counts.vertexCount)
                __builtin_trap();
    }
    return 0;
}
