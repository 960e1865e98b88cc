#pragma once
// Local Time Machine snapshots of the start-up volume.
#include <string_view>

#include "clean/removal.h"
#include "scan/scan.h"

namespace scan::snapshots {

inline constexpr std::string_view NAME = "snapshots";

Found scan(const safety::tiers::Tiers& tiers);

// Deletes the snapshot named by "snapshot://<name>".
clean::removal::Removed delete_snapshot(std::string_view request_path);

}  // namespace scan::snapshots
