#pragma once
// The battery's figures for the health screens: its charge from `pmset -g batt`, and its
// cycle count and health from the battery's registry entry (`ioreg -rn AppleSmartBattery`).
// Each reader that runs a tool has a `_from` twin reading that tool's output text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace monitor {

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

}  // namespace monitor
