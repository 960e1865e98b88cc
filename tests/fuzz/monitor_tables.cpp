// The process listings of ps (by memory for the panel, by CPU for the health screen) and
// netstat's interface counters: rows that do not read are left out, the lists keep their
// order and limits, and every figure goes to the page as a number.
#include <algorithm>
#include <cmath>

#include "check.h"
#include "monitor/apps.h"
#include "monitor/health.h"
#include "monitor/mem_stats.h"
#include "monitor/network.h"

namespace {

// Checks the panel's app list as a whole: the length cap, this program's own absence, the bundle
// and main-program rules, the memory order and unique names.
void check_apps(const std::vector<monitor::MemApp>& apps) {
    fuzz::check(apps.size() <= 8, "at most eight apps");
    for (std::size_t i = 0; i < apps.size(); ++i) {
        fuzz::check(apps[i].name != monitor::OWN_APP, "never this program");
        fuzz::check(apps[i].bundle.empty() || apps[i].bundle.ends_with(".app"), "a bundle ends in .app");
        fuzz::check(apps[i].executable.empty() || monitor::main_program_of(apps[i].bundle, apps[i].executable),
                    "an app's row names its main program or none");
        // Rows parsed from ps text must leave the quit flag false and the start time at zero.
        fuzz::check(!apps[i].quittable && apps[i].start_time == 0, "nothing read from the system is quittable");
        // Only neighbours are compared, so equal memory is allowed: 300, 300, 120 passes.
        if (i > 0) fuzz::check(apps[i - 1].mem_bytes >= apps[i].mem_bytes, "most memory first");
        // Each name is compared with every earlier row, so a repeat is caught even when it is not
        // adjacent.
        for (std::size_t j = 0; j < i; ++j) fuzz::check(apps[j].name != apps[i].name, "one entry per app");
    }
}

void check_groups(const std::vector<monitor::ProcInfo>& groups) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        fuzz::check(std::isfinite(groups[i].cpu_pct), "a group's CPU share is a number");
        fuzz::check(groups[i].count >= 1, "a group holds a process");
        const auto& members = groups[i].members;
        // A members list is expected only for groups of more than one process: a count of 1 needs
        // an empty list, while a count of 3 needs exactly three members.
        fuzz::check(members.size() == (groups[i].count > 1 ? groups[i].count : 0), "a group of several lists each");
        // Only multi-process groups with a known executable must reach their bundle's main
        // program, and the group's own pid and executable must match one listed member.
        if (groups[i].count > 1 && !groups[i].executable.empty()) {
            fuzz::check(monitor::main_program_of(groups[i].bundle, groups[i].executable), "a group reaches its app's main program");
            fuzz::check(std::any_of(members.begin(), members.end(),
                                    [&](const auto& m) { return m.pid == groups[i].pid && m.executable == groups[i].executable; }),
                        "that program is one of its processes");
        }
        if (i > 0) fuzz::check(groups[i - 1].cpu_pct >= groups[i].cpu_pct, "busiest first");
    }
    // mem_leader may yield nothing. When it yields a group, that group has a bundle, and no
    // bundled group uses more memory; groups without a bundle are not compared.
    if (auto leader = monitor::mem_leader(groups)) {
        fuzz::check(!leader->bundle.empty(), "the leader is an app");
        for (const auto& group : groups) {
            if (!group.bundle.empty()) fuzz::check(group.mem_bytes <= leader->mem_bytes, "the leader holds the most");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string output = text::lossy(fuzz::bytes(data, size));

    // The app list is read once with an applications folder and once without it, and the same
    // rules must hold both times.
    auto apps = monitor::top_apps_from(output, std::string("/Users/someone/Applications/"));
    check_apps(apps);
    check_apps(monitor::top_apps_from(output, std::nullopt));

    auto groups = monitor::process_groups_from(output);
    check_groups(groups);

    monitor::SystemHealth health;
    auto counters = monitor::net_counters_from(output);
    health.net_rx_bytes = counters.rx;
    health.net_tx_bytes = counters.tx;
    // The leader is taken before groups is moved into the health record, because a moved-from
    // vector cannot be relied on to still hold the groups.
    health.mem_leader = monitor::mem_leader(groups);
    health.processes = std::move(groups);
    Json answer(health);
    for (const auto& process : answer["processes"]) fuzz::check(process["cpu_pct"].is_number(), "CPU shares go out as numbers");
    (void)answer.dump();
    (void)Json(monitor::MemStats{"normal", 0, 0, apps}).dump();
    return 0;
}
