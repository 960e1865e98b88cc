#pragma once
// The source "protected": sizes of Mail, Messages and app-group data, which are never cleaned.
#include <string_view>

#include "scan/scan.h"

namespace scan::protected_data {

inline constexpr std::string_view NAME = "protected";

// Readable folders in their fixed order, not sorted.
Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::protected_data
