#pragma once
// Uninstalling apps: each bundle and what it left in the user's Library moved to the Trash,
// reported through the clean job's events and records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "safety/tiers.h"
#include "uninstall/leftovers.h"

namespace uninstall {

// Spotlight's identifier for the bundle, whatever mdls's exit status; none for a path that
// is not absolute.
std::optional<std::string> mdls_bundle_id(std::string_view app);

// The leftovers of one app, found by its name and Spotlight's identifier; nothing for a
// path that is not absolute.
std::vector<Leftover> app_leftovers(const safety::tiers::Tiers& tiers, std::string_view app_path);
// The command, with the current user's home folder.
std::vector<Leftover> app_leftovers(std::string_view app_path);

}  // namespace uninstall
