#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
std::string Float(float value, int digits = 7)
{
    char text[kMaxFloatChars + 1];
    return std::string(text, FormatFloat(text, value, digits));
}
float Parse(const std::string& text) { return ParseFloat(text.data(), text.data() + text.size()); }
}  // namespace

TEST(FormatFloat, TruncatesInsteadOfRounding)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},
        {2.0f, "2.0"},  // at least one fraction digit
        {-0.25f, "-0.25"},
        {1.0f / 3.0f, "0.3333333"},
        {2.0f / 3.0f, "0.6666666"},  // rounding would give ...667
        {-0.0f, "-0.0"},             // the sign bit, not the value, decides the minus
        {0.1f, "0.1000000"},         // 0.1f is slightly above 0.1: seven digits, none rounded
        {123456.75f, "123456.75"},
        {1e20f, "100000002004087734272.0"},  // integer parts beyond 32 bits stay exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Float(c.value), c.text);
    }
    EXPECT_EQ(Float(0.999f, 2), "0.99");
}

TEST(FormatUnsigned, WritesPlainDecimal)
{
    char text[kMaxUnsignedChars];
    EXPECT_EQ(std::string(text, FormatUnsigned(text, 0)), "0");
    EXPECT_EQ(std::string(text, FormatUnsigned(text, 4294967295u)), "4294967295");
}

TEST(ParseFloat, ReadsTheTextTheWriterMakesAndStopsAtAnythingElse)
{
    const struct {
        const char* text;
        float value;
        size_t consumed;
    } cases[] = {
        {"-.5", -0.5f, 3},
        {"1e-3", 1.0f, 1},                // no exponents
        {"0.123456789", 0.1234567f, 11},  // only seven fraction digits count
        {"12.5Y: ", 12.5f, 4},
        {"-", 0.0f, 1},
        {"", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        size_t consumed = 99;
        const std::string text = c.text;
        EXPECT_EQ(ParseFloat(text.data(), text.data() + text.size(), &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_TRUE(std::signbit(Parse("-0.25")));
    EXPECT_FALSE(std::signbit(Parse("-0.0")));  // a zero value keeps a clear sign bit
    // The end bound is respected even where digits continue in memory.
    const char text[] = "1234";
    EXPECT_EQ(ParseFloat(text, text + 2), 12.0f);
}

TEST(ParseFloat, ReadsBackEveryFormattedValueWithinSevenDigits)
{
    for (float v : {0.0f, 1.0f, -1.0f, 0.3f, -0.7071068f, 0.99999f, 12.34567f, -1000.5f}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(Parse(Float(v)), v, 1.5e-7 * std::max(1.0f, std::fabs(v)));
    }
}

TEST(ParseIntBackward, ReadsTheRunEndingAtTheDigit)
{
    const struct {
        const char* text;
        size_t last;
        int64_t value;
    } cases[] = {
        {"A: 123", 5, 123},
        {"x-45", 3, -45},                            // a minus right before the run negates
        {"- 45", 3, 45},                             // a minus further away does not
        {"77", 1, 77},                               // the run reaches the start of the text
        {"ab", 1, 0},                                // no digit at all
        {"99999999999999999999999", 22, INT64_MAX},  // saturates, never wraps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIntBackward(c.text, c.text + c.last), c.value);
    }
}
