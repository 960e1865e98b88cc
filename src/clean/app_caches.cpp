#include "clean/app_caches.h"

#include <vector>

#include "clean/policy.h"
#include "clean/refusals.h"
#include "fs/open.h"
#include "scan/app_datacaches.h"

namespace clean::app_caches {

removal::Removed clean_app(const Ground& ground, std::string_view request_path) {
    const std::string_view scheme = scan::app_datacaches::SCHEME;
    if (!request_path.starts_with(scheme)) return std::unexpected(refusal::not_app_cache(request_path));
    std::string_view name = request_path.substr(scheme.size());
    if (!fs::open::plain_name(name)) return std::unexpected(refusal::not_app_cache(request_path));

    // The folders present now, not the scan's list: one that appeared since goes too. Each
    // is judged where it really is before it goes, and none goes while another disk is
    // mounted inside any of them. A group with none on disk freed nothing.
    auto folders = scan::app_datacaches::cache_dirs_for(ground.tiers(), name);
    if (folders.empty()) return std::unexpected(refusal::no_app_caches(request_path));
    std::vector<Target> targets;
    for (const auto& folder : folders) {
        targets.push_back(locate(ground, folder));
        const auto& at = targets.back().location;
        if (!at) continue;
        if (auto refused = removal::no_mount_inside(at->shown, at->actual); !refused) return refused;
    }
    for (auto& target : targets) {
        auto folder = policy::green_deletion(ground, std::move(target));
        if (!folder) return std::unexpected(std::move(folder.error()));
        if (auto removed = removal::remove(ground, *folder); !removed) return removed;
    }
    return {};
}

}  // namespace clean::app_caches
