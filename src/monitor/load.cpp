/*
 * Parses sysctl output for swap in use and the one-minute load average. `swap_used_from` takes the
 * word after "used =" and scales its unit suffix through `decimal_bytes`. That path prefers exact
 * decimal arithmetic in `times_power_of_ten` and falls back to a floating product only when the
 * exact path rejects the text. `load_avg_from` drops leading braces and reads the first number.
 */
#include "monitor/load.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "monitor/readings.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {
namespace {

// "1024.50" times 10^digits, exactly: decimal text and decimal units need no binary detour.
std::optional<std::uint64_t> times_power_of_ten(std::string_view number, int digits) {
    // A leading plus sign is dropped; any other sign leaves the text to fail the digit check
    // below.
    if (number.starts_with('+')) number.remove_prefix(1);
    auto point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    auto plain = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both parts must be digits only and at least one digit must exist: ".5" and "7." pass, "."
    // and "" do not.
    if (!plain(whole) || !plain(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
    std::uint64_t result = 0;
    auto push = [&](char digit) {
        // Saturating arithmetic, so an overlong number caps at the largest 64-bit value instead of
        // wrapping.
        result = numbers::saturating_sum(numbers::saturating_product(result, 10), static_cast<std::uint64_t>(digit - '0'));
    };
    for (char c : whole) push(c);
    // Fraction digits beyond `digits` are dropped and missing ones padded: "1024.50" with 6 gives
    // 1024 followed by 500000, that is 1024500000.
    for (int i = 0; i < digits; ++i) push(i < static_cast<int>(fraction.size()) ? fraction[i] : '0');
    return result;
}

// The vm.swapusage word "1024.50M": K, M and G in powers of 1000, anything else counts 1.
// The unit is always the word's last character.
std::uint64_t decimal_bytes(std::string_view word) {
    // An empty word counts as no swap.
    if (word.empty()) return 0;
    int digits = 0;
    switch (word.back()) {
        case 'K': digits = 3; break;
        case 'M': digits = 6; break;
        case 'G': digits = 9; break;
        default: digits = 0;
    }
    std::string_view number = word.substr(0, word.size() - 1);
    auto value = numbers::decimal_number(number);
    // Text that decimal_number cannot read gives 0 before the exact path is tried.
    if (!value) return 0;
    if (auto exact = times_power_of_ten(number, digits)) return *exact;
    return numbers::whole_u64(*value * std::pow(10.0, digits));
}

}  // namespace

std::uint64_t swap_used() {
    return swap_used_from(stats::tool_output(sysbin::cmd("sysctl").arg("-n").arg("vm.swapusage"), READING_LIMIT));
}

std::uint64_t swap_used_from(std::string_view output) {
    constexpr std::string_view MARKER = "used =";
    auto at = output.find(MARKER);
    if (at == std::string_view::npos) return 0;
    std::string_view after = output.substr(at + MARKER.size());
    // For "total = 2048.00M  used = 1024.50M  free = 1023.50M" the word taken is "1024.50M", which
    // gives 1024500000 bytes.
    after = after.substr(0, after.find(MARKER));
    return decimal_bytes(text::take_word(after));
}

float load_avg() {
    return load_avg_from(stats::tool_output(sysbin::cmd("sysctl").arg("-n").arg("vm.loadavg"), READING_LIMIT));
}

float load_avg_from(std::string_view output) {
    std::string_view rest = output;
    while (rest.starts_with('{')) rest.remove_prefix(1);
    // For "{ 1.52 1.60 1.71 }" this reads 1.52; 0 when no number follows.
    return numbers::float_number(text::take_word(rest)).value_or(0.0f);
}

}  // namespace monitor
