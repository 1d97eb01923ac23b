#pragma once
// The two in-place sorts of the topological operations: records are written, sorted by a
// 32-bit key and walked in runs. Both sort ascending; equal keys end in no defined order.
// Neither allocates nor recurses on the caller's stack: the caller supplies a temporary
// buffer at least as large as the array, whose contents are undefined afterwards.
#include <cstddef>
#include <cstdint>

// An 8-byte record: the key (callers store values below 2^31), then a payload that travels
// with it.
struct SortPair {
    uint32_t key;
    uint32_t payload;
};
static_assert(sizeof(SortPair) == 8);

void SortPairs(SortPair* records, SortPair* temporary, size_t n);
void SortInts(int32_t* values, int32_t* temporary, size_t n);
