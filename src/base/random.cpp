/*
 * Advances the caller's generator one step per draw, even when the range is empty.
 */
#include "base/random.h"

#include <bit>

int32_t RandomRange(Random& random, int32_t lo, int32_t hi)
{
    random.state = std::rotr(random.state * 10001u, 16);
    const uint64_t span = uint32_t(hi) - uint32_t(lo);
    return int32_t(uint32_t(lo) + uint32_t((span * random.state) >> 32));
}
