#pragma once
// The one pseudo-random generator of the program. Its state is a single 32-bit value,
// starting at 4750; callers that need reproducible sequences may set it. Main thread only.
#include <cstdint>

struct Random {
    uint32_t state = 4750;
};

// A value in [lo, hi) for hi > lo: state = rotate-right-16(state * 10001), then
// lo + the upper 32 bits of (hi - lo) * state as an unsigned 64-bit product.
int32_t RandomRange(Random& random, int32_t lo, int32_t hi);
