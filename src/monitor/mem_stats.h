#pragma once
// The menu-bar panel's live figures in one record: memory pressure, memory and CPU in use,
// and the apps that hold the most memory.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "monitor/apps.h"

namespace monitor {

struct MemStats {
    std::string pressure = "normal";  // "normal", "elevated" or "high"
    std::uint32_t mem_used_pct = 0;
    std::uint32_t cpu_pct = 0;
    std::vector<MemApp> top_apps;  // at most 8, most memory first

    bool operator==(const MemStats&) const = default;
};
void to_json(Json& out, const MemStats& stats);

// Never fails: a figure that cannot be read is "normal", 0 or an empty list.
MemStats mem_stats();

}  // namespace monitor
