#pragma once
// How the monitor reads the system's tools: the time one reading may take, and the sysctl
// and vm_stat readers that most of its figures share.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Every reading runs on the main thread while the windows wait; a tool that hangs gives up
// its figure after this long. These are the figures the screens ask for again every few
// seconds (the health screens every 3, the panel every 5), so a figure lost to a hang is
// back at the next refresh. The figures of stats/ give a tool the longer stats::TOOL_LIMIT:
// the device's and the swap's are read once, when a screen opens (system_profiler may take
// seconds on a Mac), and the disk's runs df only when the volume's capacity cannot be read.
inline constexpr std::chrono::milliseconds READING_LIMIT{2'000};

// `sysctl -n name` read as an unsigned decimal number.
std::optional<std::uint64_t> sysctl_num(std::string_view name);

// The text of one run of vm_stat, for a reader that takes several figures from it.
std::string vm_stat_output();

// The figure of the first vm_stat line that begins with `label`, in bytes (pages times the
// page size the first line names, 4096 when it names none). Nothing when no line begins
// with the label or the first one that does holds no number.
std::optional<std::uint64_t> vm_stat_field(std::string_view text, std::string_view label);
// The same from a fresh run of vm_stat.
std::optional<std::uint64_t> vm_stat_bytes(std::string_view label);

}  // namespace monitor
