#include "platform/processor_check.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProcessorCheck, NamesEveryMissingFeatureAndPassesAFullSet)
{
    ProcessorFeatures full;
    full.sse3 = full.ssse3 = full.sse41 = full.sse42 = full.popcnt = full.cx16 = true;
    EXPECT_TRUE(CheckProcessorFeatures(full).Ok());
    // This machine runs the tests, so it has what the build targets.
    EXPECT_TRUE(CheckProcessorFeatures(ReadProcessorFeatures()).Ok());

    // A processor of the first x86-64 generation (SSE3 at most).
    ProcessorFeatures old;
    old.sse3 = true;
    const std::string reason = CheckProcessorFeatures(old).reason;
    for (const char* name : {"SSSE3", "SSE4.1", "SSE4.2", "POPCNT", "CMPXCHG16B"})
        EXPECT_NE(reason.find(name), std::string::npos) << name;
    EXPECT_EQ(reason.find(" SSE3"), std::string::npos) << "present features are not named";

    ProcessorFeatures noPopcnt = full;
    noPopcnt.popcnt = false;
    EXPECT_NE(std::string(CheckProcessorFeatures(noPopcnt).reason).find("lacks POPCNT,"),
              std::string::npos);
}
