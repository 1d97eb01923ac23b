/*
 * Counts set bits in 64-bit words, then singly; clear bits are the remainder.
 */
#include "base/bits.h"

#include <bit>
#include <cstring>

size_t CountSetBits(const uint8_t* bits, size_t bitCount)
{
    size_t count = 0;
    size_t i = 0;
    for (; i + 64 <= bitCount; i += 64) {
        uint64_t word;
        std::memcpy(&word, bits + i / 8, 8);
        count += size_t(std::popcount(word));
    }
    // Of 70 bits, 64 to 69 are tested here, so later bits never count.
    for (; i < bitCount; ++i)
        count += TestBit(bits, i);
    return count;
}

size_t CountClearBits(const uint8_t* bits, size_t bitCount)
{
    return bitCount - CountSetBits(bits, bitCount);
}
