/*
 * Reads swap use from sysctl's vm.swapusage text, finding each figure after its "name = " label
 * and turning its unit-suffixed number into bytes.
 */
#include "stats/swap.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace stats {
namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Units are binary: 'M' multiplies by 1048576, so "512.00M" is 536870912 bytes; any other last
// character multiplies by 1.
double multiplier(char unit) {
    switch (unit) {
        case 'K': return 1024.0;
        case 'M': return 1024.0 * 1024.0;
        case 'G': return 1024.0 * 1024.0 * 1024.0;
        case 'T': return 1024.0 * 1024.0 * 1024.0 * 1024.0;
        default: return 1.0;
    }
}

// A decimal floating-point number filling the whole text (optionally signed). One too large
// for a double reads as infinity, one too small as 0.
std::optional<double> decimal(std::string_view text) {
    bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    // from_chars takes no leading '+', so one is stripped first, and a sign after it ("+-1") is
    // refused.
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A leftover character, such as the comma in "1,5", makes the whole token unreadable.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return numbers::beyond_range(text);
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

void to_json(Json& out, const SwapInfo& swap) {
    static const json::Fields<SwapInfo> fields{"SwapInfo", {
        {"used_bytes", &SwapInfo::used_bytes},
        {"total_bytes", &SwapInfo::total_bytes},
    }};
    out = json::write(fields, swap);
}

SwapInfo swap_info() {
    std::string text = tool_output(sysbin::cmd("sysctl").arg("-n").arg("vm.swapusage"));
    return {swap_field(text, "used"), swap_field(text, "total")};
}

std::uint64_t swap_field(std::string_view output, std::string_view name) {
    std::string label = std::string(name) + " = ";
    auto at = output.find(label);
    if (at == std::string_view::npos) return 0;
    // The figure stands right after the label: a second blank leaves nothing to read.
    std::string_view token = output.substr(at + label.size());
    // The token runs to the first blank: "used = 512.00M  free = …" gives "512.00M".
    token = token.substr(0, std::find_if(token.begin(), token.end(), text::blank) - token.begin());

    // The unit comes from the last character, before the trailing letters are cut: "1.5G" reads
    // 1.5 × 1073741824 = 1610612736.
    double unit = token.empty() ? 1.0 : multiplier(token.back());
    while (!token.empty() && letter(token.back())) token.remove_suffix(1);
    auto number = decimal(token);
    // An unreadable figure counts as 0, as a missing label does above.
    if (!number) return 0;
    return numbers::whole_u64(*number * unit);
}

}  // namespace stats
