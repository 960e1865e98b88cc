#pragma once
// App icons for the page: a bundle's icon file, named by its CFBundleIconFile setting,
// converted to a 64-pixel PNG data URL. Every answer, the absence of an icon included, is
// kept for the life of the process, so each bundle is worked out once (twice at most when two
// calls for it run at the same moment, as calls run off the main thread, side by side).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace appicon {

// The longest side of the converted icon in pixels.
inline constexpr std::uint32_t ICON_SIZE = 64;
// Tried when the setting names nothing usable.
inline constexpr std::string_view FALLBACK_ICON = "AppIcon.icns";
// The longest file name a disk holds, ".icns" included.
inline constexpr std::size_t LONGEST_ICON_NAME = 255;

// By the bundle path exactly as the caller gave it: the data URL, or none when the bundle
// has no icon that could be converted.
namespace cache {
struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, std::optional<std::string>> entries;
};
extern Cache CACHE;
}  // namespace cache

// Numbers each conversion's file: icons are converted off the main thread, several at once.
namespace conversion {
extern std::atomic<std::uint64_t> N;
}

// "data:image/png;base64,..." of the bundle's icon, or "" when there is none. Only an
// absolute path ending in ".app" without a ".." component is looked at (and cached).
std::string app_icon(std::string_view bundle);

// The icon file inside the bundle, or none: the file CFBundleIconFile names in
// Contents/Resources (".icns" added when missing) when that is a single file name and
// exists, else Contents/Resources/AppIcon.icns when that exists. None as well when the
// setting cannot be read at all (defaults cannot be started).
std::optional<std::string> icon_file(const std::string& bundle);

// The icon's file name from what `defaults read .../Info CFBundleIconFile` printed, ".icns"
// added when missing; none unless it is a single file name on one line, at most
// LONGEST_ICON_NAME bytes with its ".icns".
std::optional<std::string> icon_name_from(std::string_view output);

}  // namespace appicon
