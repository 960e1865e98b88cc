#pragma once
// Xcode's build products, device support files and simulator caches.
#include <string_view>

#include "scan/scan.h"

namespace scan::xcode {

inline constexpr std::string_view NAME = "xcode";

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::xcode
