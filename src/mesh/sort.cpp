#include "mesh/sort.h"

#include <cstring>

// Both sorts are least-significant-digit radix sorts over bytes of the key, ping-ponging
// between the caller's array and the temporary buffer: linear time, no recursion and no
// allocation. A byte in which every key agrees is skipped, so keys below 2^20 (vertex and
// face numbers of most meshes) cost three passes. Short arrays use insertion.
namespace {

constexpr size_t kInsertionLimit = 48;

template <class T, class KeyOf>
void InsertionSort(T* a, size_t n, KeyOf key)
{
    for (size_t i = 1; i < n; ++i) {
        const T item = a[i];
        const uint32_t k = key(item);
        size_t j = i;
        while (j > 0 && key(a[j - 1]) > k) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = item;
    }
}

template <class T, class KeyOf>
void RadixSort(T* data, T* temporary, size_t n, KeyOf key)
{
    if (n < 2)
        return;
    if (n <= kInsertionLimit) {
        InsertionSort(data, n, key);
        return;
    }
    uint32_t counts[4][256];
    std::memset(counts, 0, sizeof(counts));
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = key(data[i]);
        ++counts[0][k & 0xFF];
        ++counts[1][(k >> 8) & 0xFF];
        ++counts[2][(k >> 16) & 0xFF];
        ++counts[3][k >> 24];
    }
    T* src = data;
    T* dst = temporary;
    for (int pass = 0; pass < 4; ++pass) {
        uint32_t* count = counts[pass];
        const uint32_t firstDigit = (key(src[0]) >> (8 * pass)) & 0xFF;
        if (count[firstDigit] == n)
            continue;  // every key has the same byte here: the pass would change nothing
        size_t offsets[256];
        size_t sum = 0;
        for (int d = 0; d < 256; ++d) {
            offsets[d] = sum;
            sum += count[d];
        }
        const int shift = 8 * pass;
        for (size_t i = 0; i < n; ++i) {
            const T item = src[i];
            dst[offsets[(key(item) >> shift) & 0xFF]++] = item;
        }
        T* swap = src;
        src = dst;
        dst = swap;
    }
    if (src != data)
        std::memcpy(data, src, n * sizeof(T));
}

}  // namespace

void SortPairs(SortPair* records, SortPair* temporary, size_t n)
{
    RadixSort(records, temporary, n, [](const SortPair& p) { return p.key; });
}

void SortInts(int32_t* values, int32_t* temporary, size_t n)
{
    // Flipping the sign bit orders signed values as unsigned ones.
    RadixSort(values, temporary, n, [](int32_t v) { return uint32_t(v) ^ 0x80000000u; });
}
