#include "scan/app_datacaches.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_open.h"
#include "fs/fs_util.h"
#include "fs/fs_walk.h"
#include "platform/folder_reader.h"
#include "scan/common.h"

namespace scan::app_datacaches {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

constexpr std::string_view CATEGORY = "app_datacaches";
constexpr std::string_view SUPPORT = "Library/Application Support";
constexpr std::string_view REASON = "App/browser cache inside Application Support, rebuilds automatically.";
constexpr std::uint64_t THRESHOLD = 5'000'000;
constexpr int DEEPEST_LEVEL = 4;

// The names of the real folders inside the folder open at `fd`; links are never entries to
// walk into.
std::vector<std::string> subfolders(int fd, std::vector<char>& buffer) {
    std::vector<std::string> names;
    platform::FolderReader reader(fd, buffer);
    std::string_view name;
    platform::EntryType type;
    while (reader.next(name, type)) {
        if (type == platform::EntryType::unknown) {
            struct stat st;
            if (fstatat(fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) names.emplace_back(name);
        } else if (type == platform::EntryType::folder) {
            names.emplace_back(name);
        }
    }
    return names;
}

// One cache folder found: its path and what it takes on disk, measured while its folder is open.
struct Cache {
    std::string path;
    std::uint64_t size = 0;
};

// The cache folders below the folder open at `fd` (whose path is `folder`, at `level`): a
// green folder is taken whole, any other is looked into, down to the deepest level, never
// into another disk mounted below the app's folder (`within`).
void collect_caches(const Tiers& tiers, int fd, const std::string& folder, int level, std::vector<Cache>& found,
                    std::vector<char>& buffer, bool measure, const platform::FileSystem& within) {
    if (level > DEEPEST_LEVEL) return;
    for (const auto& name : subfolders(fd, buffer)) {
        std::string path = paths::join(folder, name);
        if (tiers.classify(path) == Tier::green) {
            found.push_back(Cache{std::move(path), measure ? fs::util::size_at(fd, name) : 0});
            continue;
        }
        if (level == DEEPEST_LEVEL) continue;
        int child = fs::walk::open_subfolder(fd, name.c_str(), within);
        if (child < 0) continue;
        collect_caches(tiers, child, path, level + 1, found, buffer, measure, within);
        close(child);
    }
}

// The cache folders of the app folder `name` inside the open Application Support folder;
// none when it is not a real folder.
std::vector<Cache> caches_in(const Tiers& tiers, const common::Place& support, const std::string& name, bool measure) {
    std::vector<Cache> found;
    int fd = openat(support.fd.get(), name.c_str(), fs::walk::FOLDER_FLAGS);
    if (fd < 0) return found;
    std::vector<char> buffer;
    const platform::FileSystem within = platform::file_system_of(fd);
    collect_caches(tiers, fd, paths::join(support.path, name), 0, found, buffer, measure, within);
    close(fd);
    return found;
}

}  // namespace

Found scan(const Tiers& tiers) {
    auto support = common::open_place(tiers, SUPPORT);
    if (!support) return std::unexpected(std::move(support.error()));
    auto names = common::names_in(*support);
    if (!names) return std::unexpected(std::move(names.error()));

    // By the folder's own name, in byte order: the group's path must name that one folder.
    std::map<std::string, std::uint64_t> groups;
    for (const auto& name : *names) {
        auto found = caches_in(tiers, *support, name, true);
        if (found.empty()) continue;
        std::uint64_t total = 0;
        for (const auto& cache : found) total = numbers::saturating_sum(total, cache.size);
        if (total <= THRESHOLD) continue;
        auto& group = groups[name];
        group = numbers::saturating_sum(group, total);
    }

    std::vector<ScanItem> items;
    items.reserve(groups.size());
    for (const auto& [name, total] : groups) {
        items.push_back(ScanItem{
            .path = std::string(SCHEME) + name,
            .category = std::string(CATEGORY),
            .name = text::lossy(name) + " caches",
            .size = total,
            .tier = Tier::green,
            .reason = std::string(REASON),
        });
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
