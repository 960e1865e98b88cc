#pragma once
// The entries of ~/Library/Logs.
#include <string_view>

#include "scan/scan.h"

namespace scan::logs {

inline constexpr std::string_view NAME = "logs";

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::logs
