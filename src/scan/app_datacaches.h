#pragma once
// Cache folders apps keep inside ~/Library/Application Support, one group per app.
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan.h"

namespace scan::app_datacaches {

inline constexpr std::string_view NAME = "app_datacaches";
// Group items' paths: this, then the app folder's name.
inline constexpr std::string_view SCHEME = "appcache://";

Found scan(const safety::tiers::Tiers& tiers);

// The cache folders of the app folder `name` inside Application Support, found afresh:
// every folder on the way from the home folder is reached without a link, and none below
// is entered through one. None when the name is not one plain folder name.
std::vector<std::string> cache_dirs_for(const safety::tiers::Tiers& tiers, std::string_view name);

}  // namespace scan::app_datacaches
