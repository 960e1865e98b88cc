#pragma once
// Local Time Machine snapshots of the start-up volume.
#include <optional>
#include <string_view>

#include "scan/scan.h"

namespace scan::snapshots {

inline constexpr std::string_view NAME = "snapshots";
// Snapshot items' paths: this, then the snapshot's line of the listing.
inline constexpr std::string_view SCHEME = "snapshot://";

Found scan(const safety::tiers::Tiers& tiers);

// The date stamp a snapshot's name carries (four digits, "-", two, "-", two, "-", six), with
// the "com.apple.TimeMachine." prefixes and ".local" endings around it taken off; nothing
// when what is left is not exactly such a stamp.
std::optional<std::string_view> date_stamp(std::string_view name);

}  // namespace scan::snapshots
