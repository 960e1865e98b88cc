#pragma once
// Caches of sandboxed apps, saved window states, applied iOS updates, QuickLook thumbnails.
#include <string_view>

#include "clean/removal.h"
#include "scan/scan.h"

namespace scan::sandbox_caches {

inline constexpr std::string_view NAME = "sandbox_caches";

Found scan(const safety::tiers::Tiers& tiers);

// Empties the folder named by a path ending "/*", keeping the folder itself.
clean::removal::Removed clean_contents(const safety::tiers::Tiers& tiers, std::string_view request_path);

}  // namespace scan::sandbox_caches
