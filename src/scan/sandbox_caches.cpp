#include "scan/sandbox_caches.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_util.h"
#include "sysbin.h"

namespace scan::sandbox_caches {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using namespace std::chrono_literals;

constexpr std::string_view CATEGORY = "sandbox_caches";
constexpr std::uint64_t THRESHOLD = 1'000'000;
constexpr std::string_view QUICKLOOK_NAME = "com.apple.quicklook.ThumbnailsAgent";
// getconf answers at once; one that hangs must not hold back the end of the scan.
constexpr auto GETCONF_LIMIT = 10s;

bool is_real_folder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The QuickLook thumbnail folder inside macOS's per-user cache folder, as getconf gives it
// now; nothing when it gives no absolute place of its own.
std::optional<std::string> quicklook_folder() {
    auto ran = sysbin::run(sysbin::cmd("getconf").arg("DARWIN_USER_CACHE_DIR"), GETCONF_LIMIT);
    if (!ran || ran->timed_out) return std::nullopt;
    return quicklook_folder_from(ran->out);
}

// A container's cache folder counts only when every folder on the way inside the container
// is real: an app owns its container and could otherwise point the cleaner anywhere.
std::optional<std::string> container_caches(const std::string& container) {
    std::string path = container;
    if (!is_real_folder(path)) return std::nullopt;
    for (std::string_view step : {"Data", "Library", "Caches"}) {
        path = paths::join(path, step);
        if (!is_real_folder(path)) return std::nullopt;
    }
    return path;
}

// A "/*" item for a whole folder: tiered as its entries would be.
ScanItem contents_item(const Tiers& tiers, const std::string& folder, std::uint64_t size, std::string name,
                       std::string reason) {
    ScanItem found = scan::item(tiers, paths::join(folder, "(all)"), std::string(CATEGORY), size, std::move(reason));
    found.name = std::move(name);
    found.path = text::lossy(folder) + "/*";
    return found;
}

}  // namespace

std::optional<std::string> quicklook_folder_from(std::string_view output) {
    std::string printed = text::lossy(output);
    std::string_view folder = text::trim(printed);
    while (folder.ends_with('/')) folder.remove_suffix(1);
    if (folder.empty() || !paths::is_absolute(folder) || paths::has_dotdot(folder) || paths::has_nul(folder)) {
        return std::nullopt;
    }
    return fmt::format("{}/{}", folder, QUICKLOOK_NAME);
}

Found scan(const Tiers& tiers) {
    std::vector<ScanItem> items;

    if (auto containers = fs_util::children(paths::join(tiers.home(), "Library/Containers"))) {
        for (const auto& container : *containers) {
            auto caches = container_caches(container);
            if (!caches) continue;
            std::uint64_t size = fs_util::size_of(*caches);
            if (size <= THRESHOLD) continue;
            ScanItem found = scan::item(tiers, *caches, std::string(CATEGORY), size,
                                        "Sandboxed app cache, rebuilds automatically.");
            found.name = text::lossy(paths::file_name(container).value_or(container)) + " (sandbox cache)";
            items.push_back(std::move(found));
        }
    }

    const std::string saved = paths::join(tiers.home(), "Library/Saved Application State");
    if (is_real_folder(saved)) {
        if (auto states = fs_util::children(saved)) {
            std::uint64_t size = 0;
            for (const auto& state : *states) size = saturating_add(size, fs_util::size_of(state));
            if (size > THRESHOLD) {
                items.push_back(contents_item(tiers, saved, size, "Saved window states",
                                              "Window-restore state, recreated the next time apps quit."));
            }
        }
    }

    const std::string updates = paths::join(tiers.home(), "Library/iTunes/iPhone Software Updates");
    if (std::uint64_t size = fs_util::size_of(updates); size > THRESHOLD) {
        items.push_back(contents_item(tiers, updates, size, "Old iOS software updates",
                                      "iOS updates already applied, safe to remove."));
    }

    if (auto quicklook = quicklook_folder()) {
        struct stat st;
        if (stat(quicklook->c_str(), &st) == 0) {
            if (std::uint64_t size = fs_util::size_of(*quicklook); size > THRESHOLD) {
                items.push_back(ScanItem{
                    .path = text::lossy(*quicklook) + "/*",
                    .category = std::string(CATEGORY),
                    .name = "QuickLook thumbnails",
                    .size = size,
                    .tier = Tier::green,
                    .reason = "Preview thumbnails. macOS regenerates them on demand.",
                });
            }
        }
    }

    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

clean::removal::Removed clean_contents(const Tiers& tiers, std::string_view request_path) {
    auto refused = [&] { return std::unexpected(fmt::format("Refused: {} is not a contents pattern", request_path)); };
    if (request_path.size() < 2 || !request_path.ends_with("/*")) return refused();
    const std::string folder(request_path.substr(0, request_path.size() - 2));
    if (!paths::is_absolute(folder) || paths::has_nul(folder)) return refused();

    // The thumbnail folder lies outside the home, where no entry is green: it is emptied
    // without the tier tests, but only the one folder macOS names for this user right now.
    bool quicklook = false;
    if (paths::file_name(folder) == QUICKLOOK_NAME && !paths::has_dotdot(folder) && is_real_folder(folder)) {
        auto expected = quicklook_folder();
        quicklook = expected && paths::equal(*expected, folder);
    }

    auto entries = fs_util::children(folder);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const auto& entry : *entries) {
        clean::removal::Removed removed;
        if (!quicklook) {
            removed = clean::removal::delete_green(tiers, entry);
        } else if (tiers.holds_protected(entry) || tiers.is_system_locked(entry)) {
            removed = std::unexpected(fmt::format("Refused: {} is protected", text::lossy(entry)));
        } else {
            removed = clean::removal::remove(entry);
        }
        if (!removed) return removed;
    }
    return {};
}

}  // namespace scan::sandbox_caches
