#pragma once
// Package-manager caches and the entries of ~/.cache.
#include <string_view>

#include "scan/scan.h"

namespace scan::dev_caches {

inline constexpr std::string_view NAME = "dev_caches";

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::dev_caches
