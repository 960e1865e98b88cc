#pragma once
// Caches of sandboxed apps, saved window states, applied iOS updates, QuickLook thumbnails.
#include <optional>
#include <string>
#include <string_view>

#include "clean/removal.h"
#include "scan/scan.h"

namespace scan::sandbox_caches {

inline constexpr std::string_view NAME = "sandbox_caches";

Found scan(const safety::tiers::Tiers& tiers);

// The QuickLook thumbnail folder inside the per-user cache folder that
// `getconf DARWIN_USER_CACHE_DIR` printed; nothing when it printed no absolute place of its
// own (empty, relative, with a ".." or a NUL byte).
std::optional<std::string> quicklook_folder_from(std::string_view output);

// Empties the folder named by a path ending "/*", keeping the folder itself.
clean::removal::Removed clean_contents(const safety::tiers::Tiers& tiers, std::string_view request_path);

}  // namespace scan::sandbox_caches
