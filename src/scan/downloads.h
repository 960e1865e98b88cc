#pragma once
// Large archives in ~/Downloads.
#include <cstdint>
#include <string_view>

#include "scan/scan.h"

namespace scan::downloads {

inline constexpr std::string_view NAME = "downloads";
// An archive is reported only above this size.
inline constexpr std::uint64_t THRESHOLD = 10'000'000;

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::downloads
