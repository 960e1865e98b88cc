#pragma once
// One snapshot of the machine for the health screens: memory, CPU, disk, battery, swap,
// load, network counters and the busiest process groups, read afresh from the system's
// tools on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "menubar/mem/processes.h"

namespace menubar::mem {

// Processes of one app bundle, or outside bundles of one executable name.
struct ProcInfo {
    std::int32_t pid = 0;  // the app's main process, else the lowest in the group
    std::string name;      // of the group's first process
    float cpu_pct = 0;     // summed as ps reports it per process; may exceed 100
    std::uint64_t mem_bytes = 0;
    std::string command;  // executable file name of that process
    std::string bundle;   // empty outside app bundles
    std::uint32_t count = 0;
    // Who the group's Quit reaches, as listed: the one process, or an app's main process.
    // A name group of several has none: each of its members has its own.
    std::uint64_t start_time = 0;
    std::string executable;
    bool quittable = false;
    std::vector<ProcInfo> members;  // each process of a group of several, in the listing's order

    bool operator==(const ProcInfo&) const = default;
};
void to_json(Json& out, const ProcInfo& info);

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

// Each reader below that runs a tool has a `_from` twin reading that tool's output text.

// The charge from `pmset -g batt`: the percentage and whether the battery is charging.
struct Battery {
    std::uint32_t pct = 0;
    bool charging = false;  // only "charging" itself: not "discharging", "charged" or "not charging"
};
// Nothing when pmset gives no status piece (no TAB: no battery) or no percentage in it.
std::optional<Battery> battery();
std::optional<Battery> battery_from(std::string_view output);

// The number after the last "=" on the first line of a battery registry text that, leaving
// the tree's drawing aside, begins with the quoted key.
std::optional<double> battery_detail(std::string_view registry, std::string_view key);

// Cycle count and health percent from the battery registry; both or neither.
struct BatteryHealth {
    std::uint32_t cycles = 0;
    std::uint32_t health_pct = 0;
};
std::optional<BatteryHealth> battery_health();
std::optional<BatteryHealth> battery_health_from(std::string_view registry);

// Cumulative bytes in and out of the "en" interfaces, from their link-level netstat rows.
struct NetCounters {
    std::uint64_t rx = 0;
    std::uint64_t tx = 0;
};
NetCounters net_counters();
NetCounters net_counters_from(std::string_view output);

// Every process from ps, grouped, busiest first.
std::vector<ProcInfo> process_groups();
// The same from the listing's text, as listed: no start time is read and nothing is quittable.
std::vector<ProcInfo> process_groups_from(std::string_view output);

// Reads who the group's processes are now, and which of them Quvel may ask to quit.
void mark_quittable(ProcInfo& group, const Asker& asker);

// The group inside an app bundle that holds the most memory (the later one on a tie).
std::optional<ProcInfo> mem_leader(const std::vector<ProcInfo>& groups);

// Swap in use from vm.swapusage, its units counted in powers of 1000.
std::uint64_t swap_used();
std::uint64_t swap_used_from(std::string_view output);

// The one-minute load average from vm.loadavg.
float load_avg();
float load_avg_from(std::string_view output);

}  // namespace menubar::mem
