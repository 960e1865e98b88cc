// What vm_stat, sysctl, pmset and the battery registry print for the monitor: every figure
// reads or falls back, and what reaches the page is a number, never null.
#include <cmath>

#include "check.h"
#include "monitor/battery.h"
#include "monitor/health.h"
#include "monitor/load.h"
#include "monitor/memory.h"
#include "monitor/readings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tools' output reaches the readers as text, invalid UTF-8 replaced.
    std::string output = text::lossy(fuzz::bytes(data, size));

    for (auto label : {"Pages wired down", "Pages active", "Pages occupied by compressor", "Pages inactive",
                       "File-backed pages", "Pages free"}) {
        (void)monitor::vm_stat_field(output, label);
    }
    auto pressure = monitor::pressure_from(output);
    fuzz::check(pressure == "normal" || pressure == "elevated" || pressure == "high", "a pressure level");

    monitor::SystemHealth health;
    health.swap_used = monitor::swap_used_from(output);
    health.load_avg = monitor::load_avg_from(output);
    fuzz::check(std::isfinite(health.load_avg), "the load is a number");
    if (auto charge = monitor::battery_from(output)) {
        health.battery_pct = charge->pct;
        health.battery_charging = charge->charging;
    }
    if (auto details = monitor::battery_health_from(output)) {
        health.battery_cycles = details->cycles;
        health.battery_health_pct = details->health_pct;
    }
    Json answer(health);
    fuzz::check(answer["load_avg"].is_number(), "the load goes out as a number");
    (void)answer.dump();
    return 0;
}
