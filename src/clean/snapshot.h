#pragma once
// Deleting a local Time Machine snapshot named by its "snapshot://" pseudo-path.
#include <string_view>

#include "clean/removal.h"

namespace clean::snapshot {

// Deletes the snapshot named by "snapshot://<name>": only its date stamp ever reaches tmutil.
removal::Removed delete_snapshot(std::string_view request_path);

}  // namespace clean::snapshot
