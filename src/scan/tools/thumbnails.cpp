/*
 * Serves thumbnails and reveals only for paths the last screenshot listing returned.
 * inside_screenshot_dir follows links to a canonical path and accepts it only for a regular file
 * whose path list_screenshots placed in found_set::SEEN. screenshot_thumb then checks a cache
 * keyed by that path and size and checked against the file's modification time. Next it skips
 * files already marked unrenderable at that time. Otherwise it renders through sips into a
 * temporary name made unique by process id and counter, and caches the data URL. The folder
 * functions report and open screenshot_dir.
 */
#include "scan/tools/thumbnails.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/util.h"
#include "scan/tools/render.h"
#include "scan/tools/screenshots.h"
#include "sysbin.h"

namespace scan::screenshots {

thumb_cache::Cache thumb_cache::CACHE;
// Each render takes the next number atomically, so concurrent renders in one process never share a
// temporary file name.
std::atomic<std::uint64_t> render_thumb::N{0};

namespace {

bool is_regular(std::string_view path) {
    struct stat st;
    // The NUL check comes first because c_str would cut the path there and stat would test a
    // different file.
    return !paths::has_nul(path) && ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::uint64_t modified_ms(const std::string& path) {
    struct stat st;
    // 0 when the file cannot be read.
    return ::stat(path.c_str(), &st) == 0 ? ms(st.st_mtim) : 0;
}

std::optional<std::string> cached(const std::string& key, std::uint64_t modified) {
    std::lock_guard lock(thumb_cache::CACHE.lock);
    auto found = thumb_cache::CACHE.entries.find(key);
    // An entry stored under another modification time counts as missing, so a changed file renders
    // anew and store overwrites it.
    if (found == thumb_cache::CACHE.entries.end() || found->second.modified_ms != modified) return std::nullopt;
    return found->second.data_url;
}

void store(const std::string& key, std::uint64_t modified, const std::string& url) {
    std::lock_guard lock(thumb_cache::CACHE.lock);
    thumb_cache::CACHE.entries.insert_or_assign(key, thumb_cache::Entry{modified, url});
}

bool failed_before(const std::string& real, std::uint64_t modified) {
    std::lock_guard lock(found_set::SEEN.lock);
    return found_set::SEEN.unrenderable.contains({real, modified});
}

// Kept with the listing that still holds the file, so the next listing tries again.
void note_failure(const std::string& real, std::uint64_t modified) {
    std::lock_guard lock(found_set::SEEN.lock);
    if (found_set::SEEN.paths.contains(real)) found_set::SEEN.unrenderable.emplace(real, modified);
}

}  // namespace

void to_json(Json& out, const ScreenshotFolder& folder) {
    static const json::Fields<ScreenshotFolder> fields{"ScreenshotFolder", {
        {"path", &ScreenshotFolder::path, json::path},
        {"exists", &ScreenshotFolder::exists},
    }};
    out = json::write(fields, folder);
}

std::optional<std::string> inside_screenshot_dir(std::string_view path) {
    // A folder or a missing path is refused before any resolving.
    if (!is_regular(path)) return std::nullopt;
    auto real = fs::open::real_path(std::string(path));
    if (!real) return std::nullopt;
    std::lock_guard lock(found_set::SEEN.lock);
    // Paths from an earlier listing stop being accepted once the next listing replaces the set.
    if (!found_set::SEEN.paths.contains(*real)) return std::nullopt;
    return std::move(*real);
}

std::uint32_t clamp_thumb_size(std::uint32_t size) { return std::clamp(size, THUMB_MIN, THUMB_MAX); }

std::string screenshot_thumb(std::string_view path, std::uint32_t size) {
    auto real = inside_screenshot_dir(path);
    if (!real) return {};
    size = clamp_thumb_size(size);
    std::uint64_t modified = modified_ms(*real);
    // By the file's own bytes: two names that read alike are two screenshots.
    std::string key = fmt::format("{}@{}", *real, size);
    if (auto url = cached(key, modified)) return *url;
    // A file sips could not render is not handed to it again while it stays the same.
    if (failed_before(*real, modified)) return {};

    std::uint64_t number = render_thumb::N.fetch_add(1);
    auto png = render::png_by_sips(*real, size, fmt::format("quvel-thumb-{}-{}.png", static_cast<long>(::getpid()), number));
    // The failure is remembered for this modification time only, so editing the file allows
    // another attempt.
    if (!png) {
        note_failure(*real, modified);
        return {};
    }
    std::string url = render::data_url(*png);
    store(key, modified, url);
    return url;
}

void reveal_screenshot(std::string_view path) {
    auto real = inside_screenshot_dir(path);
    // A path outside the listing is ignored silently.
    if (!real) return;
    (void)sysbin::start(sysbin::cmd("open").arg("-R").arg(*real));
}

ScreenshotFolder screenshot_folder() {
    std::string dir = screenshot_dir();
    // An empty directory (no home) is reported as not existing without asking the file system.
    return {dir, !dir.empty() && fs::util::is_folder(dir)};
}

void open_screenshot_folder() {
    std::string dir = screenshot_dir();
    // Rejects the empty answer given when there is no home, so open is never run without a folder.
    if (!paths::is_absolute(dir)) return;
    (void)sysbin::start(sysbin::cmd("open").arg(dir));
}

}  // namespace scan::screenshots
