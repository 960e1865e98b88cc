/*
 * Gathers the panel's record: `mem_stats` calls the pressure, memory, CPU and app readers one
 * after another on the calling thread, and `to_json` writes the record under fixed keys.
 */
#include "monitor/mem_stats.h"

#include "core/json_fields.h"
#include "monitor/cpu.h"
#include "monitor/memory.h"

namespace monitor {

void to_json(Json& out, const MemStats& stats) {
    static const json::Fields<MemStats> fields{"MemStats", {
        {"pressure", &MemStats::pressure},
        {"mem_used_pct", &MemStats::mem_used_pct},
        {"cpu_pct", &MemStats::cpu_pct},
        {"top_apps", &MemStats::top_apps},
    }};
    out = json::write(fields, stats);
}

MemStats mem_stats() {
    MemStats stats;
    stats.pressure = pressure_level();
    stats.mem_used_pct = mem_used_pct();
    // Shares the process-wide sample with the health screen, so a call within the interval repeats
    // the stored share.
    stats.cpu_pct = cpu_pct();
    stats.top_apps = top_apps();
    return stats;
}

}  // namespace monitor
