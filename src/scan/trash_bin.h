#pragma once
// The user's Trash: the scan source, the `list_trash` listing and showing it in Finder.
#include <string_view>

#include "scan/scan.h"

namespace scan::trash_bin {

inline constexpr std::string_view NAME = "trash";

// Every entry of ~/.Trash but ".DS_Store", empty ones included, largest first.
Found scan(const safety::tiers::Tiers& tiers);

// Asks the file manager to show ~/.Trash; does not wait and reports nothing.
void open_trash();

}  // namespace scan::trash_bin
