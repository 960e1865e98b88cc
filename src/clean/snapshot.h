#pragma once
// Deleting a local Time Machine snapshot named by its "snapshot://" pseudo-path.
#include <string_view>

#include "clean/removal.h"

namespace clean::snapshot {

// Why a snapshot is still there: tmutil could not be started, gave no answer in time, or
// ended with a failure.
inline constexpr std::string_view NO_TMUTIL = "Couldn't run Time Machine's tmutil, so the snapshot is still there.";
inline constexpr std::string_view TMUTIL_SILENT =
    "Time Machine gave no answer within 5 minutes, so the snapshot is still there.";
inline constexpr std::string_view TMUTIL_REFUSED =
    "macOS wouldn't delete this snapshot right now. A backup may be using it; try again later.";

// Deletes the snapshot named by "snapshot://<name>": only its date stamp ever reaches tmutil.
removal::Removed delete_snapshot(std::string_view request_path);

}  // namespace clean::snapshot
