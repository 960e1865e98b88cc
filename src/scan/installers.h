#pragma once
// Installer packages and disk images in ~/Downloads, macOS installers in /Applications.
#include <string_view>

#include "scan/scan.h"

namespace scan::installers {

inline constexpr std::string_view NAME = "installers";
inline constexpr std::string_view APPLICATIONS = "/Applications";

Found scan(const safety::tiers::Tiers& tiers);
// The same with another folder in place of /Applications (tests lay one out in the home).
Found scan_with(const safety::tiers::Tiers& tiers, std::string_view applications);

}  // namespace scan::installers
