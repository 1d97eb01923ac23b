#pragma once
// The chunk file: the chunk number of every face as a 16-bit value, in face order, then the
// chunk table entries 0 .. chunkCount (faceCount, vertexCount, firstVertex, firstFace as
// 32-bit values). Little-endian, no header: whoever reads it knows the face count.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/block.h"
#include "mesh/mesh.h"

// faceChunk holds one entry per face; chunkTable the chunkCount + 1 entries to write.
// Chunk numbers above 65,535 keep their low 16 bits, as the file has room for no more.
// Returns the length, 2 per face + 16 per table entry.
size_t FormatChunkFile(Block<uint8_t>& out, std::span<const uint32_t> faceChunk,
                       std::span<const ChunkRecord> chunkTable);
