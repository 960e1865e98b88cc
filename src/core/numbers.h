#pragma once
// Numbers as tools print them and as the system hands them over: decimal texts read exactly
// and without the locale, 64-bit sums and products that saturate, and times in milliseconds.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace numbers {

inline constexpr std::uint64_t MOST = std::numeric_limits<std::uint64_t>::max();

// a + b, or the largest 64-bit value when the sum would not fit.
constexpr std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return b > MOST - a ? MOST : a + b; }

// a * b, or the largest 64-bit value when the product would not fit.
constexpr std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > MOST / a ? MOST : a * b;
}

// An unsigned decimal number as the tools print it: digits only, with an optional leading
// "+"; nothing when the text is anything else or beyond 64 bits.
std::optional<std::uint64_t> unsigned_number(std::string_view text);

// A signed decimal number: digits with an optional leading "+" or "-"; nothing when the
// text is anything else or beyond 32 bits.
std::optional<std::int32_t> int32_number(std::string_view text);

// A decimal floating-point number filling the whole text: an optional sign, digits with an
// optional fraction, an optional exponent. Nothing for anything else, for "inf" and "nan",
// and for a value beyond the range of a double.
std::optional<double> decimal_number(std::string_view text);
// The same held to a float: nothing for a value beyond a float's range.
std::optional<float> float_number(std::string_view text);

// The double a decimal text stands for when from_chars finds it out of range: infinity when
// its magnitude lies beyond the largest double, zero when it lies below the smallest, with
// the text's sign either way. The text is an optional sign, digits with at most one point,
// and an optional exponent ("e" or "E", an optional sign, digits).
double beyond_range(std::string_view text);

// The whole part of a non-negative figure; 0 for negative values and not-a-number, the
// largest 64-bit value beyond the range.
std::uint64_t whole_u64(double value);
// The same for 32 bits.
std::uint32_t whole_u32(double value);

// A file time in milliseconds since 1970; nothing for a time before 1970 or beyond what 64
// bits of milliseconds hold.
std::optional<std::uint64_t> timespec_ms(const timespec& time);

// A clock's time in milliseconds since 1970; 0 for a time before 1970.
std::uint64_t unix_ms(std::chrono::system_clock::time_point when);

}  // namespace numbers
