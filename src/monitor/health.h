#pragma once
// One snapshot of the machine for the health screens: memory, CPU, disk, battery, swap,
// load, network counters and the busiest process groups, read afresh from the system's
// tools on every call, each tool by its own reader (battery.h, load.h, network.h,
// process_groups.h) and all of them side by side.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "monitor/process_groups.h"

namespace monitor {

struct SystemHealth {
    std::string pressure = "normal";
    std::uint32_t mem_used_pct = 0;
    std::uint32_t cpu_pct = 0;
    std::uint64_t disk_total = 0;
    std::uint64_t disk_free = 0;
    std::optional<std::uint32_t> battery_pct;
    std::optional<bool> battery_charging;
    std::optional<std::uint32_t> battery_cycles;      // null exactly when the health is
    std::optional<std::uint32_t> battery_health_pct;  // of the design capacity
    std::uint64_t swap_used = 0;  // decimal units
    float load_avg = 0;           // one minute
    std::uint64_t net_rx_bytes = 0;
    std::uint64_t net_tx_bytes = 0;
    std::vector<ProcInfo> processes;  // at most 15, busiest first
    std::uint64_t mem_total = 0;
    std::uint64_t mem_used = 0;
    std::uint64_t mem_inactive = 0;
    std::uint64_t mem_cached = 0;
    std::optional<ProcInfo> mem_leader;  // the app group with the most memory
    std::uint32_t cpu_cores = 0;

    bool operator==(const SystemHealth&) const = default;
};
void to_json(Json& out, const SystemHealth& health);

// Never fails: every figure falls back on its own to 0, null or an empty list.
SystemHealth system_health();

}  // namespace monitor
