/*
 * Reads memory pressure from sysctl and memory in use from vm_stat. `mem_used_pct` divides the
 * wired, active and compressor-occupied bytes from `mem_used_bytes` by the physical memory size.
 */
#include "monitor/memory.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "monitor/readings.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {

std::string pressure_level() {
    return pressure_from(
        stats::tool_output(sysbin::cmd("sysctl").arg("-n").arg("kern.memorystatus_vm_pressure_level"), READING_LIMIT));
}

std::string pressure_from(std::string_view output) {
    auto level = text::trim(output);
    if (level == "4") return "high";
    if (level == "2") return "elevated";
    return "normal";
}

std::uint32_t mem_used_pct() {
    auto total = sysctl_num("hw.memsize");
    // A zero size would divide by zero, so it answers 0.
    if (!total || *total == 0) return 0;
    auto used = mem_used_bytes();
    if (!used) return 0;
    // A product beyond 64 bits saturates, and then reads as full.
    std::uint64_t share = numbers::saturating_product(*used, 100) / *total;
    // The share is rounded down and capped at 100: 8 GiB used of 16 GiB gives 50.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(share, 100));
}

std::optional<std::uint64_t> mem_used_bytes() {
    // One vm_stat run, so all three figures come from the same moment.
    std::string output = vm_stat_output();
    std::uint64_t sum = 0;
    for (auto label : {"Pages wired down", "Pages active", "Pages occupied by compressor"}) {
        auto bytes = vm_stat_field(output, label);
        // Any one missing label makes the whole sum unknown rather than partial.
        if (!bytes) return std::nullopt;
        sum = numbers::saturating_sum(sum, *bytes);
    }
    return sum;
}

}  // namespace monitor
