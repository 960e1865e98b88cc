/*
 * Finds hidden folders directly in the home folder that look abandoned, plus Docker Desktop's data
 * folder. A home entry must pass name, directory, keep-list and age checks before it is measured,
 * and it is then kept only above FOLDER_THRESHOLD. The Docker data is kept only above its own
 * larger threshold. No items at all is a skip message rather than an empty list.
 */
#include "scan/orphans.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"
#include "scan/common.h"
#include "fs/util.h"

namespace scan::orphans {
namespace {

constexpr std::string_view FOLDER_REASON = "Hidden tool folder untouched for 90+ days, likely from an app you removed.";
constexpr std::string_view DOCKER_DESKTOP = "Library/Containers/com.docker.docker/Data";
constexpr std::string_view DOCKER_DESKTOP_REASON =
    "Docker Desktop's disk. Removing it deletes ALL containers, images and volumes.";

using Clock = std::chrono::system_clock;

bool older_than(const std::string& path, Clock::time_point cutoff) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    // The entry's own mtime, from lstat, converted to the system clock's duration. A failed lstat
    // counts as not old, so such a folder is never reported.
    auto modified = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return modified < cutoff;
}

// Name, kind, keep-list and age, in this order: nothing is measured before all have passed.
bool is_candidate(const std::string& path, Clock::time_point cutoff) {
    auto raw = paths::file_name(path);
    if (!raw) return false;
    std::string name = text::lossy(*raw);
    // The dot test uses the lossy name, while the keep-list is compared with the raw bytes.
    if (name.empty() || name.front() != '.') return false;
    if (!fs::util::is_folder(path)) return false;
    if (std::find(std::begin(KEEP), std::end(KEEP), *raw) != std::end(KEEP)) return false;
    return older_than(path, cutoff);
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    // AGE_LIMIT is 7,776,000 seconds, which is 90 × 86,400, so the cutoff is 90 days before now.
    const auto cutoff = Clock::now() - AGE_LIMIT;
    auto entries = fs::util::children(tiers.home());
    if (!entries) return std::unexpected(std::move(entries.error()));
    common::Items items;
    for (const auto& entry : *entries) {
        if (!is_candidate(entry, cutoff)) continue;
        if (common::keep_measured(items, tiers, entry, NAME, FOLDER_REASON, FOLDER_THRESHOLD)) {
            // file_name is dereferenced unchecked because is_candidate already required it to give
            // a name.
            items.back().name = text::lossy(*paths::file_name(entry)) + " (old tool data)";
        }
    }
    if (auto docker = common::spot(tiers, DOCKER_DESKTOP)) {
        if (common::keep(items, tiers, docker->path, NAME, common::size_of(*docker), DOCKER_DESKTOP_REASON,
                         DOCKER_DESKTOP_THRESHOLD))
            items.back().name = "Docker Desktop data";
    }
    if (items.empty()) return std::unexpected(std::string("No orphaned tool data found"));
    return common::by_size(std::move(items));
}

}  // namespace scan::orphans
