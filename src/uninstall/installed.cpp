/*
 * Lists the installed apps below a set of roots and keeps the last listing for reuse. list walks
 * the folders with app_folders::find and keeps the bundles that listed allows. It describes each
 * by path, name, file identity and an identifier, taken from Spotlight within one deadline for the
 * whole listing, else from the Info list. Each listing is stored behind a mutex as an unchanging
 * Reading, which current hands back while its roots match and its stamp holds.
 */
#include "uninstall/installed.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/build_config.h"
#include "core/paths.h"
#include "fs/util.h"
#include "uninstall/app_folders.h"
#include "uninstall/spotlight.h"

namespace uninstall::installed {
namespace {

using safety::tiers::Tiers;
using Clock = std::chrono::steady_clock;

std::optional<fs::open::Identity> identity_of(std::string_view app) {
    struct stat status {};
    // stat follows links, so a link and its bundle share one identity; a path with a NUL byte
    // would be cut short by c_str, so it gets none.
    if (paths::has_nul(app) || ::stat(std::string(app).c_str(), &status) != 0) return std::nullopt;
    return fs::open::identity_of(status);
}

std::optional<std::string> bundle_id(std::string_view app, std::chrono::milliseconds spotlight_limit) {
    // A limit of zero or less, as once list's deadline has passed, skips Spotlight; so does a
    // value that identifier refuses, and both fall back to the Info list.
    if (spotlight_limit > std::chrono::milliseconds::zero()) {
        auto value = spotlight::mdls_value(app, "kMDItemCFBundleIdentifier", spotlight::Status::must_succeed,
                                           spotlight_limit);
        if (auto id = value ? spotlight::identifier(*value) : std::nullopt) return id;
    }
    return spotlight::info_bundle_id(app);
}

App describe(std::string_view app, std::chrono::milliseconds spotlight_limit) {
    return App{std::string(app), bundle_id(app, spotlight_limit).value_or(""), spotlight::app_name(app),
               identity_of(app)};
}

bool same_app(const App& a, const App& b) {
    // When either identity is missing (a link to nothing), the paths are compared byte for byte.
    if (a.identity && b.identity) return *a.identity == *b.identity;
    return a.path == b.path;
}

// The last reading: for which roots, what it read, and the apps it found.
struct Reading {
    std::vector<std::string> roots;
    app_folders::Stamp stamp;
    Apps apps;
};

// kept is read and replaced only under kept_lock; a caller's copy of the pointer keeps its Reading
// alive after a newer one replaces it.
std::mutex kept_lock;
std::shared_ptr<const Reading> kept;
std::atomic<std::size_t> reading_count{0};

void keep(std::shared_ptr<const Reading> reading) {
    std::lock_guard lock(kept_lock);
    kept = std::move(reading);
}

std::shared_ptr<const Reading> last_reading() {
    std::lock_guard lock(kept_lock);
    return kept;
}

bool same_roots(const Reading& reading, std::span<const std::string> roots) {
    // Order and count matter: the same roots in another order do not match.
    return std::equal(reading.roots.begin(), reading.roots.end(), roots.begin(), roots.end());
}

}  // namespace

std::vector<std::string> default_roots(const Tiers& tiers) {
    return {"/Applications", paths::join(tiers.home(), "Applications")};
}

bool listed(std::string_view entry) {
    auto file = paths::file_name(entry);
    if (!file || paths::extension(*file) != std::optional<std::string_view>("app")) return false;
    std::string name = spotlight::app_name(entry);
    return name != build::PRODUCT_NAME && !name.starts_with("Install macOS");
}

std::optional<std::string> bundle_id(std::string_view app) { return bundle_id(app, spotlight::TOOL_LIMIT); }

std::optional<std::string> linked_app(std::string_view app) {
    if (!paths::is_absolute(app) || paths::has_nul(app)) return std::nullopt;
    std::string path(app);
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    if (!path.ends_with(".app")) return std::nullopt;
    struct stat entry {};
    struct stat target {};
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return std::nullopt;
    // The entry must be a link (lstat) whose target stat reaches as a folder; a link to nothing
    // fails stat.
    if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return std::nullopt;
    auto real = fs::open::real_path(path);
    if (!real) return std::nullopt;
    return std::move(*real);
}

Apps list(std::span<const std::string> roots) {
    // The folders are read before any identifier, so a change made meanwhile shows next time.
    auto found = app_folders::find(roots);
    reading_count.fetch_add(1);
    // One stuck index would otherwise cost its time limit once for every app.
    const auto spotlight_until = Clock::now() + spotlight::TOOL_LIMIT;
    auto reading = std::make_shared<Reading>();
    reading->roots.assign(roots.begin(), roots.end());
    reading->stamp = std::move(found.stamp);
    for (const auto& bundle : found.bundles) {
        if (!listed(bundle)) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(spotlight_until - Clock::now());
        reading->apps.push_back(describe(bundle, left));
    }
    // The copy is taken before the reading moves into keep, which replaces whatever reading was
    // kept, for any roots.
    Apps apps = reading->apps;
    keep(std::move(reading));
    return apps;
}

Apps current(std::span<const std::string> roots) {
    auto last = last_reading();
    // Other roots, a changed or unsettled stamp, or no reading yet all lead to a new listing,
    // which then becomes the kept one.
    if (last && same_roots(*last, roots) && last->stamp.still_holds()) return last->apps;
    return list(roots);
}

App find(const Apps& apps, std::string_view app) {
    App wanted{std::string(app), "", spotlight::app_name(app), identity_of(app)};
    auto found = std::find_if(apps.begin(), apps.end(), [&](const App& one) { return same_app(one, wanted); });
    if (found == apps.end()) {
        // When the app is not among them, its identifier is read now, with Spotlight's full limit.
        wanted.bundle_id = bundle_id(app).value_or("");
        return wanted;
    }
    // Known already; the name stays the one asked for, as a link's name may differ.
    wanted.bundle_id = found->bundle_id;
    return wanted;
}

leftovers::Others others_than(const Apps& apps, const App& app, const Apps& going) {
    leftovers::Others others;
    for (const auto& one : apps) {
        // Both `app` and those of `going` are matched by same_app, so a link to either one is left
        // out too.
        const bool leaves = std::any_of(going.begin(), going.end(), [&](const App& g) { return same_app(one, g); });
        if (!same_app(one, app) && !leaves) others.push_back({one.path, one.bundle_id, one.name});
    }
    return others;
}

std::vector<Leftover> leftovers_of(const Tiers& tiers, const Apps& apps, const App& app, const Apps& going) {
    return leftovers::find(tiers, app.bundle_id, app.name, others_than(apps, app, going));
}

namespace testing {
std::size_t readings() { return reading_count.load(); }
}  // namespace testing

}  // namespace uninstall::installed
