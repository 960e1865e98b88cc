#pragma once
// Local Time Machine snapshots of the start-up volume.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan.h"

namespace scan::snapshots {

inline constexpr std::string_view NAME = "snapshots";
// Snapshot items' paths: this, then the snapshot's line of the listing.
inline constexpr std::string_view SCHEME = "snapshot://";

// The source's sentence when tmutil cannot be started.
inline constexpr std::string_view NO_TMUTIL = "Couldn't run Time Machine's tmutil, so local snapshots can't be listed";

Found scan(const safety::tiers::Tiers& tiers);

// The items of `tmutil listlocalsnapshots /` output: one per line that begins with
// "com.apple.TimeMachine", in the listing's order.
std::vector<ScanItem> listed(std::string_view output);

// "Snapshot 2024-03-05 14:22" for a name whose stamp ends in six characters of time after
// its last "-"; else "Snapshot" and the stamp as it is.
std::string pretty_name(std::string_view name);

// The date stamp a snapshot's name carries (four digits, "-", two, "-", two, "-", six), with
// the "com.apple.TimeMachine." prefixes and ".local" endings around it taken off; nothing
// when what is left is not exactly such a stamp.
std::optional<std::string_view> date_stamp(std::string_view name);

}  // namespace scan::snapshots
