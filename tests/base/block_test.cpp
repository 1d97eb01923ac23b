#include "base/block.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Block, FillsAlignsAndPads)
{
    // A 10-byte block filled with ones: every requested byte 0xFF, the padding behind it 0.
    Block<uint8_t> ones(10, BlockFill::kOnes);
    ASSERT_EQ(ones.size(), 10u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ones.data()) % 64, 0u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(ones[i], 0xFF);
    for (size_t i = 10; i < 64; ++i)
        EXPECT_EQ(ones.data()[i], 0) << i;

    // A large block released and taken again comes back cleared, not with old contents.
    for (int round = 0; round < 3; ++round) {
        Block<uint32_t> big(1 << 20);
        for (uint32_t v : big.span())
            ASSERT_EQ(v, 0u);
        for (uint32_t& v : big.span())
            v = 0xDEADBEEF;
    }
}

TEST(Block, MovesOwnershipAndEmptyRequestsGiveEmptyBlocks)
{
    Block<int> a(100);
    int* start = a.data();
    Block<int> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.data(), start);
    a = std::move(b);
    EXPECT_EQ(a.data(), start);
    a.Release();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);

    // An empty object must not end the program: zero elements are a valid, empty block.
    Block<float> none(0);
    EXPECT_TRUE(none.empty());
}

TEST(BlockDeathTest, ImpossibleRequestEndsWithMemoryFail)
{
    EXPECT_EXIT({ Block<uint64_t> huge(SIZE_MAX / 16); }, testing::ExitedWithCode(1),
                "Memory fail\\.");
}
