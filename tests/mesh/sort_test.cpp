/*
 * Checks SortPairs and SortInts against std::sort on the same input. For pairs, the payload is the
 * record's original index, so a key that got separated from its payload shows up, as does a lost
 * or doubled record.
 */
#include "mesh/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Ascending keys, and each payload still beside the key it came with.
void ExpectSortedPairs(const std::vector<SortPair>& before, std::vector<SortPair> after)
{
    // Starting at 1 keeps the index i - 1 valid and lets an empty or single-element result pass.
    for (size_t i = 1; i < after.size(); ++i)
        ASSERT_LE(after[i - 1].key, after[i].key) << "at " << i;
    // Records with equal keys may come out in any order. Sorting both sides by key and then
    // payload removes that difference: payloads 3 and 1 under key 77 match 1 and 3.
    auto byBoth = [](const SortPair& a, const SortPair& b) {
        return a.key != b.key ? a.key < b.key : a.payload < b.payload;
    };
    std::vector<SortPair> expected = before;
    std::sort(expected.begin(), expected.end(), byBoth);
    std::sort(after.begin(), after.end(), byBoth);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(after[i].key == expected[i].key && after[i].payload == expected[i].payload);
}

}  // namespace

TEST(SortPairs, SortsEveryShapeOfInput)
{
    struct Case {
        const char* name;
        size_t n;
        uint32_t (*key)(size_t i, size_t n);
    };
    // The keys all fit in 31 bits. The six-element case yields 0, 5, 4, 3, 2, 1, and the reversed
    // one runs from 100000 down to 1.
    const Case cases[] = {
        {"two", 2, [](size_t i, size_t) { return uint32_t(1 - i); }},
        {"six, insertion only", 6, [](size_t i, size_t) { return uint32_t((i * 5) % 6); }},
        {"largest key first", 7, [](size_t i, size_t) { return i == 0 ? 1000u : uint32_t(i); }},
        {"already sorted", 100000, [](size_t i, size_t) { return uint32_t(i); }},
        {"reversed", 100000, [](size_t i, size_t n) { return uint32_t(n - i); }},
        {"one repeated key", 5000, [](size_t, size_t) { return 77u; }},
        {"full 31-bit range", 70000,
         [](size_t i, size_t) { return uint32_t((i * 2654435761u) & 0x7FFFFFFF); }},
        {"few distinct keys", 30000, [](size_t i, size_t) { return uint32_t(i % 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scratch buffer is as long as the input; the result is read from records alone.
        std::vector<SortPair> records(c.n), temporary(c.n);
        for (size_t i = 0; i < c.n; ++i)
            records[i] = {c.key(i, c.n), uint32_t(i)};
        const std::vector<SortPair> before = records;
        SortPairs(records.data(), temporary.data(), c.n);
        ExpectSortedPairs(before, records);
    }
}

TEST(SortInts, SortsNegativeAndPositiveValues)
{
    std::vector<int32_t> values;
    // The product wraps in 32 bits, and the cast turns its upper half negative: i = 1 gives
    // -1640531535.
    for (int i = 0; i < 20000; ++i)
        values.push_back(int32_t((uint32_t(i) * 2654435761u)));
    values.push_back(INT32_MIN);
    values.push_back(INT32_MAX);
    std::vector<int32_t> temporary(values.size());
    std::vector<int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    SortInts(values.data(), temporary.data(), values.size());
    EXPECT_EQ(values, expected);

    // A single value must come through unchanged.
    int32_t one[1] = {5}, scratch[1];
    SortInts(one, scratch, 1);
    EXPECT_EQ(one[0], 5);
}
