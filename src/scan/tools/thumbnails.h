#pragma once
// The Screenshots screen's actions on listed screenshots: PNG thumbnails as data URLs
// (cached for the life of the process), showing a file in Finder, and the screenshot
// folder. A path the last listing did not answer is refused without a word. Thumbnails are
// rendered off the main thread, several at once: the caches take their locks only to look
// up and to store, never while sips runs.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json.h"

namespace scan::screenshots {

// Where macOS saves screenshots, and whether that folder is there.
struct ScreenshotFolder {
    std::string path;
    bool exists = false;

    bool operator==(const ScreenshotFolder&) const = default;
};
void to_json(Json& out, const ScreenshotFolder& folder);

// Thumbnail sizes in pixels (the longest side); requests outside are brought inside.
inline constexpr std::uint32_t THUMB_MIN = 96;
inline constexpr std::uint32_t THUMB_MAX = 1400;

// Every thumbnail made, by "{canonical path}@{size}", with the file's modification time
// when it was made; an entry is used only while that time still matches.
namespace thumb_cache {
struct Entry {
    std::uint64_t modified_ms = 0;
    std::string data_url;
};
struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
};
extern Cache CACHE;
}  // namespace thumb_cache

// Numbers each render's file, so that two renders never share one.
namespace render_thumb {
extern std::atomic<std::uint64_t> N;
}

// The canonical path of `path` when it names a regular file the last listing answered.
std::optional<std::string> inside_screenshot_dir(std::string_view path);

std::uint32_t clamp_thumb_size(std::uint32_t size);

// "data:image/png;base64,..." of a listed screenshot at the clamped size, or "" when the
// path is refused or the image cannot be rendered (once per file and modification time for
// the listing's life: a failure is remembered, not retried).
std::string screenshot_thumb(std::string_view path, std::uint32_t size);

// Shows a listed screenshot selected in its Finder window; anything else is ignored.
void reveal_screenshot(std::string_view path);

ScreenshotFolder screenshot_folder();

// Opens the screenshot folder in Finder, not waiting; a failure to start is ignored.
void open_screenshot_folder();

}  // namespace scan::screenshots
