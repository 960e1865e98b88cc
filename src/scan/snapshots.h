#pragma once
// Local Time Machine snapshots of the start-up volume.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "clean/removal.h"
#include "scan/scan.h"

namespace scan::snapshots {

inline constexpr std::string_view NAME = "snapshots";

Found scan(const safety::tiers::Tiers& tiers);

// The items of `tmutil listlocalsnapshots /` output: one per line that begins with
// "com.apple.TimeMachine", in the listing's order.
std::vector<ScanItem> listed(std::string_view output);

// "Snapshot 2024-03-05 14:22" for a name whose stamp ends in six characters of time after
// its last "-"; else "Snapshot" and the stamp as it is.
std::string pretty_name(std::string_view name);

// The 17-byte date stamp ("2024-03-05-142233") that "snapshot://<name>" names, the only
// thing ever handed to tmutil; or the refusal.
std::expected<std::string, std::string> stamp_of(std::string_view request_path);

// Deletes the snapshot named by "snapshot://<name>".
clean::removal::Removed delete_snapshot(std::string_view request_path);

}  // namespace scan::snapshots
