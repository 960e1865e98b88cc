#pragma once
// Cache folders apps keep inside ~/Library/Application Support, one group per app.
#include <string_view>

#include "clean/removal.h"
#include "scan/scan.h"

namespace scan::app_datacaches {

inline constexpr std::string_view NAME = "app_datacaches";

Found scan(const safety::tiers::Tiers& tiers);

// Finds the group's cache folders again and removes them ("appcache://<app folder>").
clean::removal::Removed clean_app(const safety::tiers::Tiers& tiers, std::string_view request_path);

}  // namespace scan::app_datacaches
