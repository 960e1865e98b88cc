#pragma once
// Numeric properties of the volume that holds a path (on macOS, URL resource values).
#include <cstdint>
#include <optional>
#include <string_view>

namespace volume {

inline constexpr std::string_view TOTAL_CAPACITY = "NSURLVolumeTotalCapacityKey";
inline constexpr std::string_view AVAILABLE_CAPACITY_FOR_IMPORTANT_USAGE =
    "NSURLVolumeAvailableCapacityForImportantUsageKey";

// The property's value, or nothing when the path, the key or the volume gives none.
std::optional<std::uint64_t> volume_number(std::string_view path, std::string_view key);

}  // namespace volume
