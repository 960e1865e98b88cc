/*
 * Reads decimal texts into integers and doubles without the locale, clamps doubles into unsigned
 * integer ranges, and turns times into milliseconds since 1970. decimal_number checks the whole
 * grammar itself before calling std::from_chars, so only the forms it admits reach the parser.
 * beyond_range sorts a text that from_chars already found out of range by the power of ten it
 * reaches. The functions keep no state and may be called in any order.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace numbers {
namespace {

// Far beyond any power of ten a double reaches, and far from overflowing when added to.
constexpr std::int64_t EXPONENT_CAP = 1'000'000'000'000'000;

// Reads an optional sign and the leading digits, stopping at the first non-digit: "+12x" gives 12,
// and an empty text gives 0. Capping at each step keeps value * 10 + 9 far inside 64 bits however
// many digits follow.
std::int64_t exponent_of(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > EXPONENT_CAP) value = EXPONENT_CAP;
    }
    return negative ? -value : value;
}

}  // namespace

// The text is taken to be out of range already, so the sign of the first significant digit's power
// of ten plus the exponent is enough: above zero means infinity, otherwise zero. For "0.005e-330"
// the point is at 1 and the first significant digit at 4, so power is -3 and the sum -333 gives
// zero. For "1e309" the sum is 0 + 309 and gives infinity. A mantissa of only zeros and points
// gives zero.
double beyond_range(std::string_view text) {
    bool negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
    auto marker = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, marker);
    std::int64_t exponent = marker == std::string_view::npos ? 0 : exponent_of(text.substr(marker + 1));

    // Out of range means beyond 1e308 or below 1e-324, so the power of ten of the first
    // significant digit tells which.
    auto point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    auto first = mantissa.find_first_not_of("0.");
    double magnitude = 0.0;
    if (first != std::string_view::npos) {
        auto power = first < point ? static_cast<std::int64_t>(point - first - 1) : -static_cast<std::int64_t>(first - point);
        if (power + exponent > 0) magnitude = std::numeric_limits<double>::infinity();
    }
    return negative ? -magnitude : magnitude;
}

// A digit must follow the optional "+", so "-", a second sign, leading blanks or an empty text
// read as nothing. from_chars reports a value past 64 bits as out of range, and the end check
// rejects trailing characters.
std::optional<std::uint64_t> unsigned_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The unsigned digits are parsed into 64 bits and negated afterwards, so "-2147483648" lands
// exactly on the 32-bit minimum and passes, while "2147483648" is rejected.
std::optional<std::int32_t> int32_number(std::string_view text) {
    bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<double> decimal_number(std::string_view text) {
    std::string_view body = text;
    if (body.starts_with('+') || body.starts_with('-')) body.remove_prefix(1);
    // Digits, at most one point, and at least one digit before any exponent.
    std::size_t at = 0, digits = 0;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at, ++digits;
    if (at < body.size() && body[at] == '.') {
        ++at;
        while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at, ++digits;
    }
    // Counting digits on both sides of the point admits ".5" and "5." but not "." alone. The
    // grammar check also keeps "inf" and "nan", which from_chars would accept, from being read.
    if (digits == 0) return std::nullopt;
    if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
        ++at;
        if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
        std::size_t exponent_digits = 0;
        while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (at != body.size()) return std::nullopt;
    // from_chars takes a minus sign but no plus sign.
    std::string_view number = text.starts_with('+') ? text.substr(1) : text;
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size()) return std::nullopt;
    // An out-of-range result with a negative exponent, as in "-1e-400", underflowed and reads as a
    // zero with the text's sign.
    if (error == std::errc::result_out_of_range) {
        // Too small to tell from zero reads as zero; too large does not read.
        if (number.find_first_of("eE") != std::string_view::npos &&
            number.substr(number.find_first_of("eE") + 1).starts_with('-')) {
            return number.starts_with('-') ? -0.0 : 0.0;
        }
        return std::nullopt;
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::optional<float> float_number(std::string_view text) {
    auto value = decimal_number(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

std::uint64_t whole_u64(double value) {
    // The negated test also sends not-a-number to 0. 2^64 is exactly a double, and every double
    // below it truncates toward zero into range: 3.9 gives 3.
    if (!(value > 0)) return 0;
    // 2^64: the first double beyond the range.
    if (value >= 18446744073709551616.0) return MOST;
    return static_cast<std::uint64_t>(value);
}

std::uint32_t whole_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint64_t> timespec_ms(const timespec& time) {
    if (time.tv_sec < 0) return std::nullopt;
    auto seconds = static_cast<std::uint64_t>(time.tv_sec);
    auto extra = static_cast<std::uint64_t>(time.tv_nsec < 0 ? 0 : time.tv_nsec / 1'000'000);
    // The sum fits exactly when seconds <= (MOST - extra) / 1000. For example, tv_sec 1 with
    // tv_nsec 2500000 gives 1002.
    if (seconds > (MOST - extra) / 1000) return std::nullopt;
    return seconds * 1000 + extra;
}

std::uint64_t unix_ms(std::chrono::system_clock::time_point when) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace numbers
