#include "formats/chunk_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "format_fixtures.h"

TEST(FormatChunkFile, WritesFaceChunksThenTheTable)
{
    // 12 faces in 2 chunks: chunk 0 labels one face, chunks 1 and 2 the rest.
    const std::vector<uint32_t> faceChunk{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0x10000};
    const std::vector<ChunkRecord> table{{1, 3, 0, 11}, {6, 8, 0, 0}, {5, 7, 8, 6}};
    Block<uint8_t> out;
    const size_t length = FormatChunkFile(out, faceChunk, table);
    ASSERT_EQ(length, 72u);
    const Bytes file = BytesOf(out, length);
    uint16_t chunks[12];
    std::memcpy(chunks, file.data(), 24);
    EXPECT_EQ(chunks[0], 1);
    EXPECT_EQ(chunks[6], 2);
    EXPECT_EQ(chunks[11], 0);  // only the low 16 bits fit
    uint32_t entries[12];
    std::memcpy(entries, file.data() + 24, 48);
    EXPECT_EQ(entries[0], 1u);   // entry 0: faceCount
    EXPECT_EQ(entries[3], 11u);  // entry 0: firstFace
    EXPECT_EQ(entries[9], 7u);   // entry 2: vertexCount
    EXPECT_EQ(entries[10], 8u);  // entry 2: firstVertex
}
