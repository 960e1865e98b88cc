#include "core/numbers.h"

#include <cstdint>
#include <limits>

namespace numbers {
namespace {

// Far beyond any power of ten a double reaches, and far from overflowing when added to.
constexpr std::int64_t EXPONENT_CAP = 1'000'000'000'000'000;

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

}  // namespace numbers
