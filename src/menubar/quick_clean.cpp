#include "menubar/quick_clean.h"

#include <algorithm>

#include "clean/clean.h"
#include "clean/policy.h"
#include "core/threads.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "scan/dev_caches.h"
#include "scan/docker.h"
#include "scan/installers.h"
#include "scan/logs.h"
#include "scan/sandbox_caches.h"
#include "scan/xcode.h"

namespace menubar {

using safety::tiers::Tier;
using safety::tiers::Tiers;

std::span<const scan::Source> quick_clean_sources() {
    static const std::vector<scan::Source> sources = {
        {scan::caches::NAME, scan::caches::scan},
        {scan::logs::NAME, scan::logs::scan},
        {scan::installers::NAME, scan::installers::scan},
        {scan::xcode::NAME, scan::xcode::scan},
        {scan::dev_caches::NAME, scan::dev_caches::scan},
        {scan::app_datacaches::NAME, scan::app_datacaches::scan},
        {scan::sandbox_caches::NAME, scan::sandbox_caches::scan},
        {scan::docker::NAME, scan::docker::scan},
    };
    return sources;
}

bool rebuilds(const Tiers& tiers, const scan::ScanItem& item) {
    // An app's cache group is its cache folders, found again as the clean will find them.
    std::string_view path = item.path;
    if (path.starts_with(scan::app_datacaches::SCHEME)) {
        path.remove_prefix(scan::app_datacaches::SCHEME.size());
        auto folders = scan::app_datacaches::cache_dirs_for(tiers, path);
        return !folders.empty() && std::all_of(folders.begin(), folders.end(),
                                               [&](const std::string& folder) { return tiers.rebuilds(folder); });
    }
    if (tiers.rebuilds(item.path)) return true;
    // The thumbnails lie outside the home, where the tiers know nothing that rebuilds.
    return item.kind == items::Kind::contents && item.category == scan::sandbox_caches::NAME &&
           clean::policy::is_thumbnail_contents(item.path);
}

std::vector<clean::CleanRequest> green_requests(const safety::locks::Offers& offers,
                                                std::span<const scan::Source> sources) {
    std::vector<clean::CleanRequest> requests;
    for (const auto& source : sources) {
        scan::Found found = source.scan(offers.rules);
        if (!found) continue;
        // Green installers are the user's own downloads: they never come back, so only a
        // clean the user reviewed takes them.
        std::erase_if(*found, [&](const scan::ScanItem& item) {
            return item.tier != Tier::green || !rebuilds(offers.rules, item);
        });
        scan::refuse(*found, offers);
        for (auto& item : *found) {
            if (item.tier != Tier::green) continue;
            requests.push_back({std::move(item.path), std::move(item.name), std::move(item.category), item.size, item.kind});
        }
    }
    return requests;
}

void run_quick_clean(shell::App& app, const safety::locks::Offers& offers, std::span<const scan::Source> sources,
                     const StartClean& start) {
    start(app, green_requests(offers, sources), false);
}

clean::JobId quick_clean(shell::App& app) {
    const clean::JobId job = clean::next_job_id();
    // The sources too wait for a running clean: they would see its items half removed.
    threads::spawn_detached([&app, job] {
        clean::one_at_a_time([&] {
            // Judged as the scan judges its offers: what a clean would refuse is never taken.
            run_quick_clean(app, clean::policy::offers(Tiers::with_real_home()), quick_clean_sources(),
                            [job](shell::App& on, std::vector<clean::CleanRequest> requests, bool confirmed) {
                                clean::run_job(on, requests, confirmed, job);
                            });
        });
    });
    return job;
}

}  // namespace menubar
