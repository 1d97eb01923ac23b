/*
 * Reads six feature bits with the CPUID instruction and turns the absent ones into one sentence
 * for the user; with none absent the reason stays empty, which means the program may run.
 */
#include "platform/processor_check.h"

#include <cpuid.h>

#include <cstdio>

ProcessorFeatures ReadProcessorFeatures()
{
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Without leaf 1 every flag stays false, so the check reports all six as missing.
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    f.sse3 = c & bit_SSE3;
    f.ssse3 = c & bit_SSSE3;
    f.sse41 = c & bit_SSE4_1;
    f.sse42 = c & bit_SSE4_2;
    f.popcnt = c & bit_POPCNT;
    f.cx16 = c & bit_CMPXCHG16B;
    return f;
}

ProcessorVerdict CheckProcessorFeatures(const ProcessorFeatures& f)
{
    const struct {
        bool present;
        const char* name;
    } needed[] = {{f.sse3, "SSE3"},    {f.ssse3, "SSSE3"},   {f.sse41, "SSE4.1"},
                  {f.sse42, "SSE4.2"}, {f.popcnt, "POPCNT"}, {f.cx16, "CMPXCHG16B"}};
    // With all six missing the list takes 37 characters of names and 10 of separators, 47 in all,
    // which fits.
    char missing[80] = {};
    int length = 0;
    for (const auto& n : needed)
        if (!n.present)
            length += std::snprintf(missing + length, sizeof missing - size_t(length), "%s%s",
                                    length ? ", " : "", n.name);
    ProcessorVerdict verdict;
    if (length > 0)
        std::snprintf(verdict.reason, sizeof verdict.reason,
                      "This processor lacks %s, which Veskaro is built for (an x86-64-v2 "
                      "processor, 2009 or later).",
                      missing);
    return verdict;
}
