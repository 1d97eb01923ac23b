#include "texture/fur.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/random.h"

TEST(FurMap, LayersHoldTheDrawsOfTheirRanges)
{
    Random random;
    Block<uint8_t> fur;
    GenerateFurMap(fur, random);
    ASSERT_EQ(fur.size(), size_t(kFurMapBytes));
    auto layer = [&](int32_t j) {
        return std::span<const uint8_t>(fur.data() + size_t(j) * kFurLayerBytes,
                                        size_t(kFurLayerBytes));
    };
    // Layers 0 to 3 draw from (nearly) the whole 32-bit range: every byte value appears.
    for (int32_t j = 0; j < 4; ++j) {
        const auto l = layer(j);
        EXPECT_EQ(*std::max_element(l.begin(), l.end()), 255) << j;
        EXPECT_EQ(*std::min_element(l.begin(), l.end()), 0) << j;
    }
    // Layers 4 and 5 are empty; layers 6, 7 and 8 hold 0..1, 0..2, 0..3, all values used.
    for (int32_t j = 4; j < kFurLayerCount; ++j) {
        const auto l = layer(j);
        EXPECT_EQ(*std::max_element(l.begin(), l.end()), std::max(0, j - 5)) << j;
    }
    // Each layer restarts the generator at 10001, and the generator is left after layer 8.
    Random check{10001};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(layer(0)[size_t(i)], uint8_t(RandomRange(check, 0, -4)));
    check.state = 10001;
    for (int32_t i = 0; i < kFurLayerBytes; ++i)
        RandomRange(check, 0, 4);
    EXPECT_EQ(random.state, check.state);
}
