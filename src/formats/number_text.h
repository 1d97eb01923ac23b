#pragma once
// The number texts of the text formats (ASC, the PLY header): decimal integers without sign
// or leading zeros, and coordinates as a fixed-point text that truncates instead of rounding.
// The same routines read them back, tolerant of the surrounding text.
#include <cstddef>
#include <cstdint>

// Upper bound of the characters FormatUnsigned writes (4294967295).
inline constexpr size_t kMaxUnsignedChars = 10;
// Upper bound of the characters FormatFloat writes for any float and up to 9 digits:
// sign, 39 integer digits, point, fraction.
inline constexpr size_t kMaxFloatChars = 1 + 39 + 1 + 9;

// Writes value in decimal ("0" for zero) at out; returns the end of the text (no terminator).
char* FormatUnsigned(char* out, uint32_t value);

// Writes a coordinate: "-" when the sign bit is set (so -0.0 gives "-0.0"), the truncated
// integer part of |value|, ".", then fraction digits made one at a time by multiplying the
// remaining fraction by 10 and truncating, at most maxFractionDigits (1..9) of them,
// stopping once the remaining fraction is zero but always at least one. Nothing is rounded:
// 1/3 with 7 digits gives "0.3333333". Infinities and NaN are written "inf" and "nan" (with
// the sign). Returns the end of the text.
char* FormatFloat(char* out, float value, int maxFractionDigits);

// Reads a coordinate starting at text[0]: an optional "-", integer digits, an optional "."
// and fraction digits of which the first 7 count, no exponent. Reading stops at the first
// other character or at `end`. A leading "-" sets the sign bit unless the value is 0.
// `consumed` (if given) receives the characters read. Never reads at or past `end`.
float ParseFloat(const char* text, const char* end, size_t* consumed = nullptr);

// Reads the run of decimal digits that ends at lastDigit (inclusive), scanning right to left
// but never before `begin`; the value is negated when the character just before the run is
// "-". A lastDigit that is no digit gives 0. Values beyond 32 bits saturate at the
// int64 range instead of wrapping.
int64_t ParseIntBackward(const char* begin, const char* lastDigit);
