#pragma once
// How much memory is in use and how pressed the system is for it, as the panel and the
// health screens show them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// The pressure level from a fresh run of sysctl.
std::string pressure_level();
// kern.memorystatus_vm_pressure_level as a word: "4" is "high", "2" "elevated", anything
// else "normal".
std::string pressure_from(std::string_view output);

// Wired, active and compressed memory as a whole percentage of the physical memory, rounded
// down; 0 when either is unknown.
std::uint32_t mem_used_pct();

// Wired, active and compressor-occupied memory, from one run of vm_stat; nothing when any
// of the three is missing.
std::optional<std::uint64_t> mem_used_bytes();

}  // namespace monitor
