/*
 * Produces a data URL for an app bundle's icon and caches the result by bundle path. app_icon
 * checks the path's form, then the cache. On a miss, icon_file asks defaults for CFBundleIconFile,
 * icon_name_from cleans that answer, and convert has sips render the file to PNG before it becomes
 * a data URL. The cache and the conversion counter are process-wide and shared by every calling
 * thread.
 */
#include "scan/tools/app_icons.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>

#include "core/paths.h"
#include "core/text.h"
#include "fs/util.h"
#include "scan/tools/render.h"
#include "sysbin.h"

namespace appicon {

cache::Cache cache::CACHE;
std::atomic<std::uint64_t> conversion::N{0};

namespace {

constexpr std::chrono::seconds DEFAULTS_LIMIT{10};

bool acceptable_bundle(std::string_view bundle) {
    return bundle.size() >= 4 && bundle.ends_with(".app") && paths::is_absolute(bundle) && !paths::has_nul(bundle) &&
           !paths::has_dotdot(bundle);
}

// One name inside the resources folder, as long as a name may be: no folder part, not "." or
// "..", on one line.
bool single_file_name(std::string_view name) {
    return !name.empty() && name.size() <= LONGEST_ICON_NAME && name != "." && name != ".." &&
           name.find_first_of("/\n\r") == std::string_view::npos && !paths::has_nul(name);
}

// An empty outer value means the bundle has not been worked out yet; an empty inner value means it
// was worked out and has no icon.
std::optional<std::optional<std::string>> lookup(const std::string& bundle) {
    std::lock_guard lock(cache::CACHE.lock);
    auto found = cache::CACHE.entries.find(bundle);
    if (found == cache::CACHE.entries.end()) return std::nullopt;
    return found->second;
}

void store(const std::string& bundle, std::optional<std::string> url) {
    std::lock_guard lock(cache::CACHE.lock);
    cache::CACHE.entries.insert_or_assign(bundle, std::move(url));
}

std::optional<std::string> convert(const std::string& icon) {
    // Each conversion gets its own number, and the file name also carries the process id, so
    // conversions running at the same time, here or in other processes, write to different files.
    std::uint64_t number = conversion::N.fetch_add(1);
    auto png = scan::render::png_by_sips(icon, ICON_SIZE,
                                         fmt::format("quvel-icon-{}-{}.png", static_cast<long>(::getpid()), number));
    if (!png) return std::nullopt;
    return scan::render::data_url(*png);
}

}  // namespace

std::optional<std::string> icon_name_from(std::string_view output) {
    std::string name(text::trim(text::lossy(output)));
    if (!single_file_name(name)) return std::nullopt;
    // The length is checked again after ".icns" is added, so a 252-byte name becomes 257 bytes and
    // is refused.
    if (!name.ends_with(".icns")) name += ".icns";
    if (name.size() > LONGEST_ICON_NAME) return std::nullopt;
    return name;
}

std::optional<std::string> icon_file(const std::string& bundle) {
    auto command = sysbin::cmd("defaults");
    command.arg("read").arg(paths::join(bundle, "Contents/Info")).arg("CFBundleIconFile");
    // A file name is short: a setting that prints more names no icon, and never reaches
    // memory whole.
    auto output = sysbin::run(command, DEFAULTS_LIMIT, sysbin::VALUE_CAPTURE);
    if (!output) return std::nullopt;

    std::string resources = paths::join(bundle, "Contents/Resources");
    // A failed run or an unusable name still falls back to AppIcon.icns. Only a run that could not
    // start at all gives no icon.
    if (auto name = output->success() ? icon_name_from(output->out) : std::nullopt) {
        std::string candidate = paths::join(resources, *name);
        if (fs::util::exists(candidate)) return candidate;
    }
    std::string fallback = paths::join(resources, FALLBACK_ICON);
    if (fs::util::exists(fallback)) return fallback;
    return std::nullopt;
}

std::string app_icon(std::string_view bundle_text) {
    if (!acceptable_bundle(bundle_text)) return {};
    std::string bundle(bundle_text);
    // A cached absence answers "" without running any tool again.
    if (auto known = lookup(bundle)) return known->value_or("");

    auto icon = icon_file(bundle);
    std::optional<std::string> url = icon ? convert(*icon) : std::nullopt;
    // The result is stored even when no URL came out, so a bundle without an icon is not tried
    // again.
    store(bundle, url);
    return url.value_or("");
}

}  // namespace appicon
