#include "formats/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char* FormatUnsigned(char* out, uint32_t value)
{
    char digits[kMaxUnsignedChars];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

char* FormatFloat(char* out, float value, int maxFractionDigits)
{
    if (std::signbit(value))
        *out++ = '-';
    if (!std::isfinite(value)) {
        std::memcpy(out, std::isnan(value) ? "nan" : "inf", 3);
        return out + 3;
    }
    // note: double holds every float exactly, and multiplying a fraction of at most 24
    // significant bits by 10 stays exact in 53 bits for the digits written, so the
    // truncated digits are those of the float's true value.
    const double magnitude = std::fabs(double(value));
    double whole = std::trunc(magnitude);
    double fraction = magnitude - whole;
    if (whole < 4294967296.0) {
        out = FormatUnsigned(out, uint32_t(whole));
    } else {
        // An integer-valued double prints exactly with no fraction digits.
        out = std::to_chars(out, out + 40, whole, std::chars_format::fixed, 0).ptr;
    }
    *out++ = '.';
    for (int i = 0; i < maxFractionDigits; ++i) {
        fraction *= 10.0;
        const double digit = std::trunc(fraction);
        *out++ = char('0' + int(digit));
        fraction -= digit;
        if (fraction == 0.0)
            break;
    }
    return out;
}

float ParseFloat(const char* text, const char* end, size_t* consumed)
{
    const char* p = text;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    double whole = 0.0;
    while (p < end && IsDigit(*p))
        whole = whole * 10.0 + (*p++ - '0');
    uint32_t fractionDigits = 0, fractionCount = 0;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) {
            if (fractionCount < 7) {
                fractionDigits = fractionDigits * 10 + uint32_t(*p - '0');
                ++fractionCount;
            }
            ++p;
        }
    }
    constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    float value = float(whole + fractionDigits / kPowers[fractionCount]);
    if (negative && value != 0.0f)
        value = -value;
    if (consumed)
        *consumed = size_t(p - text);
    return value;
}

int64_t ParseIntBackward(const char* begin, const char* lastDigit)
{
    if (lastDigit < begin || !IsDigit(*lastDigit))
        return 0;
    const char* p = lastDigit;
    while (p > begin && IsDigit(p[-1]))
        --p;
    // Left to right now that the run is known; saturate instead of overflowing.
    int64_t value = 0;
    for (const char* q = p; q <= lastDigit; ++q) {
        if (value > (INT64_MAX - 9) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + (*q - '0');
    }
    return (p > begin && p[-1] == '-') ? -value : value;
}
