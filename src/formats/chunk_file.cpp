/*
 * Writes a headerless little-endian image: one 16-bit chunk number per face, then four 32-bit
 * fields per table record.
 */
#include "formats/chunk_file.h"

#include "formats/byte_reader.h"

size_t FormatChunkFile(Block<uint8_t>& out, std::span<const uint32_t> faceChunk,
                       std::span<const ChunkRecord> chunkTable)
{
    const size_t size = 2 * faceChunk.size() + 16 * chunkTable.size();
    out.Reset(size, BlockFill::kAny);
    uint8_t* p = out.data();
    for (uint32_t chunk : faceChunk)
        p = PutU16(p, uint16_t(chunk));
    // The innermost call runs first, so a record begins with faceCount.
    for (const ChunkRecord& r : chunkTable)
        p = PutU32(PutU32(PutU32(PutU32(p, r.faceCount), r.vertexCount), r.firstVertex),
                   r.firstFace);
    return size;
}
