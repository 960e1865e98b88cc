/*
 * Builds one SystemHealth snapshot by starting each reader on its own thread and then collecting
 * the answers into the record's fields. The CPU share is read on the calling thread while the
 * others run. The process listing is trimmed to 15 only after the memory leader has been chosen
 * from the full list. Then every kept group and the leader are marked quittable with one Asker,
 * whose parent cache serves the whole pass. `to_json` writes the record under fixed key names.
 */
#include "monitor/health.h"

#include <future>

#include "core/json_fields.h"
#include "monitor/battery.h"
#include "monitor/cpu.h"
#include "monitor/load.h"
#include "monitor/memory.h"
#include "monitor/network.h"
#include "monitor/readings.h"
#include "stats/disk.h"

namespace monitor {
namespace {

constexpr std::size_t LISTED_PROCESSES = 15;

// Each reading on a thread of its own, so the tools run side by side.
template <typename F>
auto beside(F reading) {
    // std::launch::async forces a new thread. Each future's get waits for its reading, and such a
    // future also waits in its destructor, so no reader outlives this call.
    return std::async(std::launch::async, std::move(reading));
}

}  // namespace

void to_json(Json& out, const SystemHealth& health) {
    // The field table is built once, on first use; its strings are the JSON keys.
    static const json::Fields<SystemHealth> fields{"SystemHealth", {
        {"pressure", &SystemHealth::pressure},
        {"mem_used_pct", &SystemHealth::mem_used_pct},
        {"cpu_pct", &SystemHealth::cpu_pct},
        {"disk_total", &SystemHealth::disk_total},
        {"disk_free", &SystemHealth::disk_free},
        {"battery_pct", &SystemHealth::battery_pct},
        {"battery_charging", &SystemHealth::battery_charging},
        {"battery_cycles", &SystemHealth::battery_cycles},
        {"battery_health_pct", &SystemHealth::battery_health_pct},
        {"swap_used", &SystemHealth::swap_used},
        {"load_avg", &SystemHealth::load_avg},
        {"net_rx_bytes", &SystemHealth::net_rx_bytes},
        {"net_tx_bytes", &SystemHealth::net_tx_bytes},
        {"processes", &SystemHealth::processes},
        {"mem_total", &SystemHealth::mem_total},
        {"mem_used", &SystemHealth::mem_used},
        {"mem_inactive", &SystemHealth::mem_inactive},
        {"mem_cached", &SystemHealth::mem_cached},
        {"mem_leader", &SystemHealth::mem_leader},
        {"cpu_cores", &SystemHealth::cpu_cores},
    }};
    out = json::write(fields, health);
}

SystemHealth system_health() {
    // Every tool starts at once; the two battery readings keep their order, as the charge is
    // taken from the first and the charging flag from the second.
    auto pressure = beside(pressure_level);
    auto used_pct = beside(mem_used_pct);
    auto disk = beside([] { return stats::disk_stats(); });
    auto details = beside(battery_health);
    auto network = beside(net_counters);
    auto total = beside([] { return sysctl_num("hw.memsize"); });
    auto listing = beside(process_groups);
    auto charge = beside([] {
        auto first = battery();
        return std::pair(first, battery());
    });
    auto swap = beside([] { return swap_used(); });
    auto load = beside([] { return load_avg(); });
    auto used = beside(mem_used_bytes);
    auto inactive = beside([] { return vm_stat_bytes("Pages inactive"); });
    auto cached = beside([] { return vm_stat_bytes("File-backed pages"); });
    auto cores = beside([] { return sysctl_num("hw.ncpu"); });

    SystemHealth health;
    // Runs here while the tools run; it shares the process-wide sample with the panel, so within
    // the interval it repeats the panel's share.
    health.cpu_pct = cpu_pct();
    health.pressure = pressure.get();
    health.mem_used_pct = used_pct.get();
    auto volume = disk.get();
    health.disk_total = volume.total_bytes;
    health.disk_free = volume.free_bytes;
    // Cycles and health arrive together or not at all, so both stay null together.
    if (auto battery = details.get()) {
        health.battery_cycles = battery->cycles;
        health.battery_health_pct = battery->health_pct;
    }
    auto counters = network.get();
    health.net_rx_bytes = counters.rx;
    health.net_tx_bytes = counters.tx;
    // An unreadable memory size reads as 0.
    health.mem_total = total.get().value_or(0);
    // Each half stays null when its own pmset reading gave nothing.
    auto [first, second] = charge.get();
    if (first) health.battery_pct = first->pct;
    if (second) health.battery_charging = second->charging;
    health.swap_used = swap.get();
    health.load_avg = load.get();

    auto groups = listing.get();
    // Chosen before the trim, so the leader can be a group outside the 15 busiest.
    health.mem_leader = mem_leader(groups);
    if (groups.size() > LISTED_PROCESSES) groups.resize(LISTED_PROCESSES);
    health.processes = std::move(groups);
    // One asker for the whole pass: through its cache, each parent id is read only once across all
    // groups and members.
    auto asker = this_program_for_a_listing();
    for (auto& group : health.processes) mark_quittable(group, asker);
    // The leader is a copy rather than a list entry, so it needs its own marking even when the
    // same group is listed.
    if (health.mem_leader) mark_quittable(*health.mem_leader, asker);

    health.mem_used = used.get().value_or(0);
    health.mem_inactive = inactive.get().value_or(0);
    health.mem_cached = cached.get().value_or(0);
    // 0 when sysctl gives no core count.
    health.cpu_cores = static_cast<std::uint32_t>(cores.get().value_or(0));
    return health;
}

}  // namespace monitor
