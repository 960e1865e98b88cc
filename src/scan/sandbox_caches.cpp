#include "scan/sandbox_caches.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/util.h"
#include "scan/common.h"
#include "sysbin.h"

namespace scan::sandbox_caches {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using namespace std::chrono_literals;

constexpr std::string_view CATEGORY = "sandbox_caches";
// Compared strictly, so a folder of exactly 1,000,000 bytes is not reported.
constexpr std::uint64_t THRESHOLD = 1'000'000;
// getconf answers at once; one that hangs must not hold back the end of the scan.
constexpr auto GETCONF_LIMIT = 10s;

// A container's cache folder counts only when every folder on the way inside the container
// is real: an app owns its container and could otherwise point the cleaner anywhere. Its
// size, measured while the folder above it is open; nothing when it is not there so.
std::optional<fs::removable::Measured> container_caches(const common::Place& containers, const std::string& container) {
    // open_steps walks these names one at a time from the open Containers descriptor, and the
    // Library descriptor it returns is the one Caches is checked and measured through.
    const std::string steps[] = {container, "Data", "Library"};
    auto library = fs::open::open_steps(containers.fd.get(), steps);
    if (!library) return std::nullopt;
    struct stat st;
    // Caches must itself be a directory and not a link.
    if (fstatat(library->get(), "Caches", &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return fs::util::measure_at(library->get(), "Caches");
}

// A "/*" item for a whole folder: tiered as its entries would be.
ScanItem contents_item(const Tiers& tiers, const std::string& folder, const fs::removable::Measured& size,
                       std::string name, std::string reason) {
    ScanItem found =
        scan::item(tiers, paths::join(folder, "(all)"), std::string(CATEGORY), size.bytes, std::move(reason));
    scan::set_stays(found, size.stays);
    found.name = std::move(name);
    found.path = folder + "/*";
    found.kind = items::Kind::contents;
    return found;
}

}  // namespace

Found scan(const Tiers& tiers) {
    std::vector<ScanItem> items;

    if (auto containers = common::open_place(tiers, "Library/Containers")) {
        // A container list that cannot be read counts as empty rather than failing the source.
        for (const auto& container : common::names_in(*containers).value_or(std::vector<std::string>{})) {
            auto size = container_caches(*containers, container);
            if (!size || size->bytes <= THRESHOLD) continue;
            std::string caches = paths::join(paths::join(containers->path, container), "Data/Library/Caches");
            ScanItem found = scan::item(tiers, caches, std::string(CATEGORY), size->bytes,
                                        "Sandboxed app cache, rebuilds automatically.");
            scan::set_stays(found, size->stays);
            found.name = text::lossy(container) + " (sandbox cache)";
            items.push_back(std::move(found));
        }
    }

    if (auto saved = common::open_place(tiers, "Library/Saved Application State")) {
        if (auto states = common::names_in(*saved)) {
            fs::removable::Measured size;
            // Sums each entry's measurement, bytes and stays alike, through Measured's +=, instead
            // of measuring the folder as one.
            for (const auto& state : *states) size += fs::util::measure_at(saved->fd.get(), state);
            if (size.bytes > THRESHOLD) {
                items.push_back(contents_item(tiers, saved->path, size, "Saved window states",
                                              "Window-restore state, recreated the next time apps quit."));
            }
        }
    }

    if (auto updates = common::spot(tiers, "Library/iTunes/iPhone Software Updates")) {
        if (const auto size = common::measure(*updates); size.bytes > THRESHOLD) {
            items.push_back(contents_item(tiers, updates->path, size, "Old iOS software updates",
                                          "iOS updates already applied, safe to remove."));
        }
    }

    if (auto quicklook = quicklook_folder()) {
        struct stat st;
        // The folder must exist before it is measured. Its tier is set to green here rather than
        // taken from tiers.
        if (stat(quicklook->c_str(), &st) == 0) {
            if (const auto size = fs::util::measure_of(*quicklook); size.bytes > THRESHOLD) {
                items.push_back(ScanItem{
                    .path = *quicklook + "/*",
                    .category = std::string(CATEGORY),
                    .name = "QuickLook thumbnails",
                    .size = size.bytes,
                    .tier = Tier::green,
                    .reason = "Preview thumbnails. macOS regenerates them on demand.",
                    .kind = items::Kind::contents,
                });
                scan::set_stays(items.back(), size.stays);
            }
        }
    }

    // stable_sort keeps the order of insertion among items of equal size.
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

std::optional<std::string> cache_folder_from(std::string_view output) {
    std::string printed = text::lossy(output);
    std::string_view folder = text::trim(printed);
    while (folder.ends_with('/')) folder.remove_suffix(1);
    if (folder.empty() || !paths::is_absolute(folder) || paths::has_dotdot(folder) || paths::has_nul(folder)) {
        return std::nullopt;
    }
    return std::string(folder);
}

std::optional<std::string> quicklook_folder() {
    // A failed run or one that timed out gives nothing, so there is no thumbnail item.
    auto ran = sysbin::run(sysbin::cmd("getconf").arg("DARWIN_USER_CACHE_DIR"), GETCONF_LIMIT);
    if (!ran || ran->timed_out) return std::nullopt;
    auto folder = cache_folder_from(ran->out);
    if (!folder) return std::nullopt;
    // Written where it really is, so that a clean can reach it without following a link.
    auto real = fs::open::real_path(*folder);
    // When the folder cannot be resolved to a real path, nothing is offered.
    if (!real) return std::nullopt;
    // Only the resolved parent is checked here; whether the thumbnail folder exists is checked by
    // the caller with stat.
    return fmt::format("{}/{}", *real, QUICKLOOK_NAME);
}

}  // namespace scan::sandbox_caches
