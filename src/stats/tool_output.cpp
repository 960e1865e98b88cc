#include "stats/tool_output.h"

#include <charconv>
#include <limits>

#include "core/text.h"

namespace stats {

std::string tool_output(const sysbin::Command& command, std::chrono::milliseconds limit) {
    auto output = sysbin::run(command, limit);
    if (!output || output->timed_out) return {};
    return text::lossy(output->out);
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::optional<std::uint64_t> unsigned_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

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

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t whole_u64(double value) {
    if (!(value > 0)) return 0;
    // 2^64: the first double beyond the range.
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::uint32_t whole_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

}  // namespace stats
