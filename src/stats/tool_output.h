#pragma once
// How the system figures read a tool: its standard output as text, nothing else.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysbin.h"

namespace stats {

// These run on the main thread; a tool that hangs must not hold the window for long.
inline constexpr std::chrono::milliseconds TOOL_LIMIT{10'000};

// The tool's standard output with invalid UTF-8 replaced. Its exit status is not looked at;
// a tool that cannot be started or runs out of time gives the empty text.
std::string tool_output(const sysbin::Command& command, std::chrono::milliseconds limit = TOOL_LIMIT);

// The text's lines, split at "\n" with a "\r" before it removed; a final "\n" ends the last
// line rather than starting an empty one.
std::vector<std::string_view> lines(std::string_view text);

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

// a * b, or the largest 64-bit value when the product would not fit.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);

// a + b, or the largest 64-bit value when the sum would not fit.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b);

// The whole part of a non-negative figure; 0 for negative values and not-a-number, the
// largest 64-bit value beyond the range.
std::uint64_t whole_u64(double value);
// The same for 32 bits.
std::uint32_t whole_u32(double value);

}  // namespace stats
