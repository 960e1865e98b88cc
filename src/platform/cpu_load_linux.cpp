// The host's tick counters from /proc/stat, standing in for macOS's host CPU load statistics.
#include <charconv>
#include <string>

#include "core/files.h"
#include "core/text.h"
#include "platform/cpu_load.h"

namespace platform {
namespace {

// Reads the next word as a decimal. An empty word, a sign, or trailing characters such as "12x"
// give nothing rather than part of a number.
std::optional<std::uint64_t> next_figure(std::string_view& rest) {
    std::string_view word = text::take_word(rest);
    std::uint64_t value = 0;
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || at != word.data() + word.size()) return std::nullopt;
    return value;
}

// The Mach counters are 32 bits wide and wrap; so do these.
std::uint32_t low_bits(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

std::optional<CpuLoad> cpu_load_from_proc_stat(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    // The space tells the all-processor line from per-processor ones like "cpu0". Only the first
    // line is ever looked at.
    if (!line.starts_with("cpu ")) return std::nullopt;
    std::string_view rest = line.substr(3);
    // Only user through softirq are read, so steal and later figures are left out. A line with
    // fewer than seven figures gives nothing.
    std::uint64_t figures[7];
    for (auto& figure : figures) {
        auto value = next_figure(rest);
        if (!value) return std::nullopt;
        figure = *value;
    }
    const auto [user, nice, system, idle, iowait, irq, softirq] = figures;
    // The sums are taken in 64 bits and then cut to 32. For example, system 100, irq 5 and softirq
    // 7 give a system count of 112, and a total past 2^32 wraps the way the Mach counters do.
    return CpuLoad{low_bits(user), low_bits(system + irq + softirq), low_bits(idle + iowait), low_bits(nice)};
}

std::optional<CpuLoad> cpu_load() {
    auto text = files::read_regular("/proc/stat");
    if (!text) return std::nullopt;
    return cpu_load_from_proc_stat(*text);
}

}  // namespace platform
