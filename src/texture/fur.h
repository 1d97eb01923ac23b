#pragma once
// The fur map of "Fur rendering": nine layers of 512 x 512 bytes (layer j at byte offset
// j * kFurLayerBytes), read by the fur span as strand heights. Layers 0 to 6 are read.
#include <cstdint>

#include "base/block.h"

struct Random;

inline constexpr int32_t kFurLayerCount = 9;
inline constexpr int32_t kFurLayerBytes = 512 * 512;
// Nine layers and one spare byte, so that the block's size is that of the map it replaces.
inline constexpr int32_t kFurMapBytes = kFurLayerCount * kFurLayerBytes + 1;

// Allocates the map (once) and fills it, layer j = 0 .. 8 in order: the generator's state
// set to 10001, then every byte the low byte of RandomRange(0, j - 4), the range width
// taken as an unsigned 32-bit number. So layers 0 to 3 get bytes of every value, layers 4
// and 5 zeros, and layers 6, 7, 8 the values 0..1, 0..2 and 0..3. Leaves the generator in
// the state after the last layer, as start-up expects.
void GenerateFurMap(Block<uint8_t>& furMap, Random& random);
