#pragma once
// The entries of ~/Library/Caches: temporary files apps rebuild.
#include <string_view>

#include "scan/scan.h"

namespace scan::caches {

inline constexpr std::string_view NAME = "caches";

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::caches
