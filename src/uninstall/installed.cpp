#include "uninstall/installed.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "core/build_config.h"
#include "core/paths.h"
#include "fs/util.h"
#include "uninstall/spotlight.h"

namespace uninstall::installed {
namespace {

using safety::tiers::Tiers;
using Clock = std::chrono::steady_clock;

std::optional<fs::open::Identity> identity_of(std::string_view app) {
    struct stat status {};
    if (paths::has_nul(app) || ::stat(std::string(app).c_str(), &status) != 0) return std::nullopt;
    return fs::open::identity_of(status);
}

std::optional<std::string> bundle_id(std::string_view app, std::chrono::milliseconds spotlight_limit) {
    if (spotlight_limit > std::chrono::milliseconds::zero()) {
        auto id = spotlight::mdls_value(app, "kMDItemCFBundleIdentifier", spotlight::Status::must_succeed,
                                        spotlight_limit);
        if (id) return id;
    }
    return spotlight::info_bundle_id(app);
}

App describe(std::string_view app, std::chrono::milliseconds spotlight_limit) {
    return App{std::string(app), bundle_id(app, spotlight_limit).value_or(""), spotlight::app_name(app),
               identity_of(app)};
}

bool same_app(const App& a, const App& b) {
    if (a.identity && b.identity) return *a.identity == *b.identity;
    return a.path == b.path;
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
    if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return std::nullopt;
    auto real = fs::open::real_path(path);
    if (!real) return std::nullopt;
    return std::move(*real);
}

Apps list(std::span<const std::string> roots) {
    // One stuck index would otherwise cost its time limit once for every app.
    const auto spotlight_until = Clock::now() + spotlight::TOOL_LIMIT;
    Apps apps;
    for (const auto& root : roots) {
        auto entries = fs::util::children(root);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (!listed(entry)) continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(spotlight_until - Clock::now());
            apps.push_back(describe(entry, left));
        }
    }
    return apps;
}

App find(const Apps& apps, std::string_view app) {
    App wanted{std::string(app), "", spotlight::app_name(app), identity_of(app)};
    auto found = std::find_if(apps.begin(), apps.end(), [&](const App& one) { return same_app(one, wanted); });
    if (found == apps.end()) {
        wanted.bundle_id = bundle_id(app).value_or("");
        return wanted;
    }
    // Known already; the name stays the one asked for, as a link's name may differ.
    wanted.bundle_id = found->bundle_id;
    return wanted;
}

leftovers::Others others_than(const Apps& apps, const App& app) {
    leftovers::Others others;
    for (const auto& one : apps) {
        if (same_app(one, app)) continue;
        if (!one.bundle_id.empty()) others.bundle_ids.push_back(one.bundle_id);
        if (!one.name.empty()) others.names.push_back(one.name);
    }
    return others;
}

std::vector<Leftover> leftovers_of(const Tiers& tiers, const Apps& apps, const App& app) {
    return leftovers::find(tiers, app.bundle_id, app.name, others_than(apps, app));
}

}  // namespace uninstall::installed
