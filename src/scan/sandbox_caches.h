#pragma once
// Caches of sandboxed apps, saved window states, applied iOS updates, QuickLook thumbnails.
#include <optional>
#include <string>
#include <string_view>

#include "scan/scan.h"

namespace scan::sandbox_caches {

inline constexpr std::string_view NAME = "sandbox_caches";
inline constexpr std::string_view QUICKLOOK_NAME = "com.apple.quicklook.ThumbnailsAgent";

Found scan(const safety::tiers::Tiers& tiers);

// The QuickLook thumbnail folder inside macOS's per-user cache folder as getconf names it
// now, at its real location (macOS names it below /var, a link to /private/var); nothing when
// getconf gives no absolute folder that exists.
std::optional<std::string> quicklook_folder();

// The per-user cache folder that `getconf DARWIN_USER_CACHE_DIR` printed, trimmed and
// without trailing slashes; nothing when it printed no absolute place of its own (empty,
// relative, with a ".." or a NUL byte).
std::optional<std::string> cache_folder_from(std::string_view output);

}  // namespace scan::sandbox_caches
