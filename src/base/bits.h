#pragma once
// Bit arrays: bit i is bit (i mod 8) of byte i / 8, least significant bit first. They are
// stored in Block<uint8_t>; the helpers take the byte pointer.
#include <atomic>
#include <cstddef>
#include <cstdint>

inline size_t BitArrayBytes(size_t bitCount) { return (bitCount + 7) / 8; }

inline bool TestBit(const uint8_t* bits, size_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }
inline void SetBit(uint8_t* bits, size_t i) { bits[i >> 3] |= uint8_t(1u << (i & 7)); }
inline void ClearBit(uint8_t* bits, size_t i) { bits[i >> 3] &= uint8_t(~(1u << (i & 7))); }

// For workers that share one bit array: sets bit i without losing a neighbour's bit.
inline void SetBitAtomic(uint8_t* bits, size_t i)
{
    std::atomic_ref<uint8_t>(bits[i >> 3])
        .fetch_or(uint8_t(1u << (i & 7)), std::memory_order_relaxed);
}

// Number of clear bits among the first bitCount bits.
size_t CountClearBits(const uint8_t* bits, size_t bitCount);
// Number of set bits among the first bitCount bits.
size_t CountSetBits(const uint8_t* bits, size_t bitCount);
