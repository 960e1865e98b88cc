/*
 * Finds an app's cache folders again and removes them one by one. `group_targets` takes the folder
 * name after the scheme, asks the scan source for that app's folders as they are now, locates each
 * one and runs the caller's disk check on it. `clean_app` supplies a check that reads the mounts
 * now. It then clears each folder through the policy's green deletion and removes it, merging
 * every folder's account into one.
 */
#include "clean/app_caches.h"

#include <vector>

#include "clean/policy.h"
#include "clean/refusals.h"
#include "fs/open.h"
#include "scan/app_datacaches.h"

namespace clean::app_caches {

std::expected<std::vector<Target>, std::string> group_targets(const Ground& ground, std::string_view request_path,
                                                              const DiskCheck& holds_disk) {
    const std::string_view scheme = scan::app_datacaches::SCHEME;
    if (!request_path.starts_with(scheme)) return std::unexpected(refusal::not_app_cache(request_path));
    std::string_view name = request_path.substr(scheme.size());
    // A name that is not a plain name is refused exactly like a missing scheme.
    if (!fs::open::plain_name(name)) return std::unexpected(refusal::not_app_cache(request_path));
    auto folders = scan::app_datacaches::cache_dirs_for(ground.tiers(), name);
    if (folders.empty()) return std::unexpected(refusal::no_app_caches(request_path));
    std::vector<Target> targets;
    for (const auto& folder : folders) {
        targets.push_back(locate(ground, folder));
        const auto& at = targets.back().location;
        // A folder that could not be located stays in the list but skips the disk check.
        if (!at) continue;
        // The first folder holding another disk refuses the whole group before anything goes.
        if (auto refused = holds_disk(*at)) return std::unexpected(std::move(*refused));
    }
    return targets;
}

removal::Account clean_app(const Ground& ground, std::string_view request_path, account::Watch* watch) {
    // Each folder is judged where it really is before it goes. A group with none on disk
    // freed nothing.
    auto targets = group_targets(ground, request_path, [](const Location& at) -> std::optional<std::string> {
        if (auto none = removal::no_mount_inside(at.shown, at.actual); !none) return none.error();
        return std::nullopt;
    });
    if (!targets) return account::refused(targets.error());
    removal::Account cleaned;
    std::size_t gone = 0;
    for (auto& target : *targets) {
        // Copied before the target is moved into the policy, so that a refusal can still name the
        // folder.
        const std::string shown = target.path;
        auto folder = policy::green_deletion(ground, std::move(target));
        if (!folder) {
            account::merge(cleaned, account::refused_at(shown, folder.error()));
            return cleaned;
        }
        auto removed = removal::remove(ground, *folder, watch);
        // Something else took it first: nothing to count, and no reason to stop.
        if (!account::partly(removed) && removed.refused == refusal::already_gone()) {
            ++gone;
            continue;
        }
        account::merge(cleaned, removed);
        // The watch keeps the group's total so far, so the next folder's reports build on it.
        if (watch) watch->before = cleaned.went;
        if (!removed.stop.empty()) return cleaned;
    }
    // For example, with two folders that something else removed first, `gone` is 2 and the group
    // answers "already gone".
    if (gone == targets->size()) return account::refused(refusal::already_gone());
    return cleaned;
}

}  // namespace clean::app_caches
