/*
 * Runs sysctl and vm_stat through stats::tool_output, each bounded by READING_LIMIT, and turns
 * their text into numbers. vm_stat_field reads the page size from the first line once, then
 * multiplies the figure of the first row that starts with the label by it. That way vm_stat_bytes,
 * and callers that reuse one vm_stat_output text for several labels, get bytes rather than pages.
 */
#include "monitor/readings.h"

#include "core/numbers.h"
#include "core/text.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {
namespace {

constexpr std::uint64_t DEFAULT_PAGE_SIZE = 4096;

// "Mach Virtual Memory Statistics: (page size of 16384 bytes)"
std::uint64_t page_size(std::string_view first_line) {
    constexpr std::string_view MARKER = "page size of ";
    auto at = first_line.find(MARKER);
    if (at == std::string_view::npos) return DEFAULT_PAGE_SIZE;
    std::string_view after = first_line.substr(at + MARKER.size());
    // Cuts at a second marker, if there is one, so only the text right after the first one is
    // read.
    after = after.substr(0, after.find(MARKER));
    // The first word is the size: "16384 bytes)" gives 16384. A missing or unreadable number falls
    // back to 4096.
    return numbers::unsigned_number(text::take_word(after)).value_or(DEFAULT_PAGE_SIZE);
}

}  // namespace

std::optional<std::uint64_t> sysctl_num(std::string_view name) {
    auto output = stats::tool_output(sysbin::cmd("sysctl").arg("-n").arg(std::string(name)), READING_LIMIT);
    return numbers::unsigned_number(text::trim(output));
}

std::string vm_stat_output() { return stats::tool_output(sysbin::cmd("vm_stat"), READING_LIMIT); }

std::optional<std::uint64_t> vm_stat_field(std::string_view text, std::string_view label) {
    auto rows = text::lines(text);
    if (rows.empty()) return std::nullopt;
    std::uint64_t page = page_size(rows.front());
    for (auto row : rows) {
        if (!row.starts_with(label)) continue;
        // rfind takes the last colon, so a label that holds a colon of its own still leaves just
        // the figure. A row with no colon is read whole.
        auto colon = row.rfind(':');
        std::string_view value = text::trim(colon == std::string_view::npos ? row : row.substr(colon + 1));
        while (value.ends_with('.')) value.remove_suffix(1);
        // With the period stripped, "Pages free: 12345." reads as 12345 pages.
        auto pages = numbers::unsigned_number(value);
        if (!pages) return std::nullopt;
        // For example, 12345 pages of 16384 bytes give 202,260,480 bytes.
        return numbers::saturating_product(*pages, page);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> vm_stat_bytes(std::string_view label) {
    return vm_stat_field(vm_stat_output(), label);
}

}  // namespace monitor
