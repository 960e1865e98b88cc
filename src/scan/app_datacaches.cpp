#include "scan/app_datacaches.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>

#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/util.h"
#include "fs/walk.h"
#include "scan/common.h"

namespace scan::app_datacaches {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

constexpr std::string_view CATEGORY = "app_datacaches";
constexpr std::string_view SUPPORT = "Library/Application Support";
constexpr std::string_view REASON = "App/browser cache inside Application Support, rebuilds automatically.";
constexpr std::uint64_t THRESHOLD = 5'000'000;
constexpr std::size_t DEEPEST_LEVEL = 4;

// One cache folder found: its path and what it takes on disk, measured while its folder is open.
struct Cache {
    std::string path;
    fs::removable::Measured size;
};

// The cache folders below an app's folder: a green folder is taken whole, any other is
// looked into, down to the deepest level.
struct CacheSearch : fs::walk::Visitor {
    const Tiers& tiers;
    fs::walk::Trail trail;
    bool measure;
    std::vector<Cache>& found;

    CacheSearch(const Tiers& rules, std::string root, bool measuring, std::vector<Cache>& out)
        : tiers(rules), trail(std::move(root)), measure(measuring), found(out) {}

    bool file(int, std::string_view, platform::EntryType, const struct stat*) override { return true; }

    bool enter(int parent, std::string_view name, std::size_t depth) override {
        std::string path = trail.below(name, depth);
        if (tiers.classify(path) == Tier::green) {
            found.push_back(Cache{std::move(path),
                                  measure ? fs::util::measure_at(parent, name) : fs::removable::Measured{}});
            return false;
        }
        if (depth > DEEPEST_LEVEL) return false;
        trail.going_into(std::move(path), depth);
        return true;
    }
};

// The cache folders of the app folder `name` inside the open Application Support folder;
// none when it is not a real folder. The walk never enters another disk mounted below the
// app's folder.
std::vector<Cache> caches_in(const Tiers& tiers, const common::Place& support, const std::string& name, bool measure) {
    std::vector<Cache> found;
    files::Fd fd(openat(support.fd.get(), name.c_str(), fs::walk::FOLDER_FLAGS));
    if (!fd.valid()) return found;
    CacheSearch search(tiers, paths::join(support.path, name), measure, found);
    fs::walk::walk(support.fd.get(), name, std::move(fd), search);
    return found;
}

}  // namespace

Found scan(const Tiers& tiers) {
    auto support = common::open_place(tiers, SUPPORT);
    if (!support) return std::unexpected(std::move(support.error()));
    auto names = common::names_in(*support);
    if (!names) return std::unexpected(std::move(names.error()));

    // By the folder's own name, in byte order: the group's path must name that one folder.
    std::map<std::string, fs::removable::Measured> groups;
    for (const auto& name : *names) {
        auto found = caches_in(tiers, *support, name, true);
        if (found.empty()) continue;
        fs::removable::Measured total;
        for (const auto& cache : found) total += cache.size;
        if (total.bytes <= THRESHOLD) continue;
        groups[name] += total;
    }

    std::vector<ScanItem> items;
    items.reserve(groups.size());
    for (const auto& [name, total] : groups) {
        items.push_back(ScanItem{
            .path = std::string(SCHEME) + name,
            .category = std::string(CATEGORY),
            .name = text::lossy(name) + " caches",
            .size = total.bytes,
            .tier = Tier::green,
            .reason = std::string(REASON),
        });
        scan::set_stays(items.back(), total.stays);
    }
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

std::vector<std::string> cache_dirs_for(const Tiers& tiers, std::string_view name) {
    std::vector<std::string> out;
    if (!fs::open::plain_name(name)) return out;
    auto support = common::reach(tiers, SUPPORT);
    if (!support) return out;
    for (auto& cache : caches_in(tiers, *support, std::string(name), false)) out.push_back(std::move(cache.path));
    return out;
}

}  // namespace scan::app_datacaches
