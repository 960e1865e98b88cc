#pragma once
// The host's processor tick counters since start-up, all processors together, as macOS's
// host CPU load statistics give them: user, system, idle and nice, each a 32-bit counter
// that wraps.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct CpuLoad {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    bool operator==(const CpuLoad&) const = default;
};

// Nothing when the counters cannot be read.
std::optional<CpuLoad> cpu_load();

// Linux only: the counters in the first line of /proc/stat ("cpu  user nice system idle iowait
// irq softirq steal ..."): interrupt time counts as system time and waiting for input as
// idle; time the hypervisor took for others is left out. Nothing when the line is not there
// or one of its first seven figures does not read.
std::optional<CpuLoad> cpu_load_from_proc_stat(std::string_view text);

}  // namespace platform
