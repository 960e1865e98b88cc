#pragma once
// Device backups in ~/Library/Application Support/MobileSync/Backup.
#include <string_view>

#include "scan/scan.h"

namespace scan::ios_backups {

inline constexpr std::string_view NAME = "ios_backups";

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::ios_backups
