#include "scan/app_datacaches.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>

#include "core/paths.h"
#include "core/text.h"
#include "platform/folder_reader.h"
#include "fs/fs_util.h"
#include "fs/fs_walk.h"

namespace scan::app_datacaches {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

constexpr std::string_view CATEGORY = "app_datacaches";
constexpr std::string_view SCHEME = "appcache://";
constexpr std::string_view REASON = "App/browser cache inside Application Support, rebuilds automatically.";
constexpr std::uint64_t THRESHOLD = 5'000'000;
constexpr int DEEPEST_LEVEL = 4;

std::string application_support(const Tiers& tiers) { return paths::join(tiers.home(), "Library/Application Support"); }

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

// The cache folders below the folder open at `fd` (whose path is `folder`, at `level`): a
// green folder is taken whole, any other is looked into, down to the deepest level.
void collect_caches(const Tiers& tiers, int fd, const std::string& folder, int level, std::vector<std::string>& found,
                    std::vector<char>& buffer) {
    if (level > DEEPEST_LEVEL) return;
    for (const auto& name : subfolders(fd, buffer)) {
        std::string path = paths::join(folder, name);
        if (tiers.classify(path) == Tier::green) {
            found.push_back(std::move(path));
            continue;
        }
        if (level == DEEPEST_LEVEL) continue;
        int child = openat(fd, name.c_str(), fs_walk::FOLDER_FLAGS);
        if (child < 0) continue;
        collect_caches(tiers, child, path, level + 1, found, buffer);
        close(child);
    }
}

// The cache folders of one app folder, found afresh; none when it is not a real folder.
std::vector<std::string> cache_dirs_in(const Tiers& tiers, const std::string& app_folder) {
    std::vector<std::string> found;
    int fd = open(app_folder.c_str(), fs_walk::FOLDER_FLAGS);
    if (fd < 0) return found;
    std::vector<char> buffer;
    collect_caches(tiers, fd, app_folder, 0, found, buffer);
    close(fd);
    return found;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// One plain component: never empty, never a way up or across.
bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

Found scan(const Tiers& tiers) {
    const std::string support = application_support(tiers);
    auto entries = fs_util::children(support);
    if (!entries) return std::unexpected(std::move(entries.error()));

    std::map<std::string, std::uint64_t> groups;  // by the folder's name as text, in byte order
    for (const auto& entry : *entries) {
        auto found = cache_dirs_in(tiers, entry);
        if (found.empty()) continue;
        std::uint64_t total = 0;
        for (const auto& folder : found) total = saturating_add(total, fs_util::size_of(folder));
        if (total <= THRESHOLD) continue;
        auto name = paths::file_name(entry);
        if (!name) continue;
        auto& group = groups[text::lossy(*name)];
        group = saturating_add(group, total);
    }

    std::vector<ScanItem> items;
    items.reserve(groups.size());
    for (const auto& [name, total] : groups) {
        items.push_back(ScanItem{
            .path = std::string(SCHEME) + name,
            .category = std::string(CATEGORY),
            .name = name + " caches",
            .size = total,
            .tier = Tier::green,
            .reason = std::string(REASON),
        });
    }
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

clean::removal::Removed clean_app(const Tiers& tiers, std::string_view request_path) {
    auto refused = [&] { return std::unexpected(fmt::format("Refused: {} is not an app cache", request_path)); };
    if (!request_path.starts_with(SCHEME)) return refused();
    std::string_view name = request_path.substr(SCHEME.size());
    if (!is_plain_name(name)) return refused();

    // The folders present now, not the scan's list: one that appeared since goes too.
    for (const auto& folder : cache_dirs_in(tiers, paths::join(application_support(tiers), name))) {
        if (auto removed = clean::removal::delete_green(tiers, folder); !removed) return removed;
    }
    return {};
}

}  // namespace scan::app_datacaches
