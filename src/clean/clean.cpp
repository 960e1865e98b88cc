#include "clean/clean.h"

#include <fmt/format.h>

#include "clean/empty_trash.h"
#include "clean/guard.h"
#include "clean/one_at_a_time.h"
#include "clean/trasher.h"
#include "core/paths.h"
#include "core/threads.h"
#include "scan/app_datacaches.h"
#include "scan/sandbox_caches.h"
#include "scan/snapshots.h"
#include "settings.h"

namespace clean {
namespace {

using removal::Removed;
using safety::tiers::Tier;
using safety::tiers::Tiers;

Removed refuse(std::string_view pattern, std::string_view path) {
    return std::unexpected(fmt::format(fmt::runtime(pattern), path));
}

Removed no_nul(std::string_view path) {
    if (paths::has_nul(path)) return std::unexpected(std::string("Refused: a path may not contain a NUL byte"));
    return {};
}

bool is_docker(std::string_view path) { return path == "docker://build-cache" || path == "docker://dangling-images"; }

// Emptying a folder must not reach protected data through the folder itself: the folder
// may not hold it, nor lie in a protected place (the thumbnail folder's entries are removed
// without a tier test of their own).
Removed contents_allowed(const Tiers& tiers, std::string_view path) {
    if (auto ok = guard::usable(path); !ok) return ok;
    std::string folder(path.substr(0, path.size() - 2));
    if (auto ok = guard::usable(folder); !ok) return ok;
    if (paths::has_dotdot(folder)) return {};
    auto judged = guard::judge(tiers, folder);
    if (judged.holds_protected || judged.tier == Tier::red) return refuse("Refused: {} is protected", path);
    return {};
}

}  // namespace

std::string_view route_name(CleanRoute route) {
    switch (route) {
        case CleanRoute::DeleteTrashItem: return "DeleteTrashItem";
        case CleanRoute::DeleteSnapshot: return "DeleteSnapshot";
        case CleanRoute::CleanAppCaches: return "CleanAppCaches";
        case CleanRoute::EmptyContents: return "EmptyContents";
        case CleanRoute::MoveToTrash: return "MoveToTrash";
        case CleanRoute::ManualTrash: return "ManualTrash";
        case CleanRoute::ManualDelete: return "ManualDelete";
        case CleanRoute::DeleteGreen: return "DeleteGreen";
        case CleanRoute::SkipProtected: return "SkipProtected";
    }
    return "SkipProtected";
}

CleanRoute route_for(const Tiers& tiers, const CleanRequest& request, std::string_view method) {
    const std::string& path = request.path;
    const std::string& category = request.category;
    if (category == "trash") return CleanRoute::DeleteTrashItem;
    auto judged = guard::judge(tiers, path);
    if (judged.in_trash_any) return CleanRoute::DeleteTrashItem;
    if (category == "app_datacaches") return CleanRoute::CleanAppCaches;
    if (category == "snapshots") return CleanRoute::DeleteSnapshot;
    if (path.size() >= 2 && path.ends_with("/*")) return CleanRoute::EmptyContents;
    if (category == "manual_delete") return CleanRoute::ManualDelete;
    if (category == "manual") return CleanRoute::ManualTrash;
    switch (judged.tier) {
        case Tier::amber: return CleanRoute::MoveToTrash;
        case Tier::red: return CleanRoute::SkipProtected;
        case Tier::green: break;
    }
    if (method == "trash" && !is_docker(path)) return CleanRoute::MoveToTrash;
    return CleanRoute::DeleteGreen;
}

Removed carry_out(CleanRoute route, const Tiers& tiers, const CleanRequest& request, bool confirmed) {
    const std::string& path = request.path;
    switch (route) {
        case CleanRoute::DeleteTrashItem:
            return empty_trash::delete_trash_item(tiers, path, confirmed);
        case CleanRoute::DeleteSnapshot:
            if (auto ok = no_nul(path); !ok) return ok;
            return scan::snapshots::delete_snapshot(path);
        case CleanRoute::CleanAppCaches:
            if (auto ok = no_nul(path); !ok) return ok;
            return scan::app_datacaches::clean_app(tiers, path);
        case CleanRoute::EmptyContents:
            if (auto ok = contents_allowed(tiers, path); !ok) return ok;
            return scan::sandbox_caches::clean_contents(tiers, path);
        case CleanRoute::MoveToTrash:
            if (auto ok = guard::check(tiers, path); !ok) return ok;
            if (guard::judge(tiers, path).tier == Tier::red) return refuse("Refused: {} is protected", path);
            return trasher::do_trash(tiers, path);
        case CleanRoute::ManualTrash:
            if (auto ok = guard::check_picked(tiers, path); !ok) return ok;
            if (guard::judge(tiers, path).system_locked)
                return refuse("Refused: {} is part of macOS and can't be removed", path);
            return trasher::do_trash(tiers, path);
        case CleanRoute::ManualDelete:
            return trasher::delete_manual(tiers, path, confirmed);
        case CleanRoute::DeleteGreen: {
            if (auto ok = guard::check(tiers, path); !ok) return ok;
            auto where = guard::locate(path);
            if (guard::judge(tiers, where).tier != Tier::green) return refuse("Refused: {} is not green junk", path);
            // The text, not the resolved path: the green test there speaks of the job's home
            // folder as written, and a home reached through a link would read as amber.
            return removal::delete_green(tiers, where.canonical);
        }
        case CleanRoute::SkipProtected:
            break;
    }
    return std::unexpected(std::string("Protected. Quvel never touches this"));
}

LogEntry log_entry(std::string_view verb, const CleanRequest& request) {
    std::string op = verb == "trashed" ? "TRASH" : verb == "freed" ? "FREE" : "SKIP";
    return LogEntry{log::now_ms(), std::move(op), request.name, request.path, request.size, ""};
}

CleanSummary run(shell::App& app, const Tiers& tiers, const std::vector<CleanRequest>& requests, bool confirmed,
                 std::string_view method) {
    CleanSummary summary;
    const auto total = static_cast<std::uint32_t>(requests.size());
    std::uint32_t done = 0;
    for (const auto& request : requests) {
        ++done;
        CleanRoute route = route_for(tiers, request, method);
        Removed result = carry_out(route, tiers, request, confirmed);
        std::string verb, detail;
        if (!result) {
            verb = "skipped";
            detail = result.error();
            summary.skipped.push_back(SkippedItem{request.name, request.path, detail, request.size});
        } else if (route == CleanRoute::MoveToTrash || route == CleanRoute::ManualTrash) {
            verb = "trashed";
            summary.trashed_bytes += request.size;
        } else {
            verb = "freed";
            summary.freed_bytes += request.size;
        }
        log::append(log_entry(verb, request));
        app.emit("clean://progress", CleanProgress{request.path, request.name, request.size, verb, detail,
                                                   summary.freed_bytes, summary.trashed_bytes, done, total});
    }
    log::append(LogEntry{
        log::now_ms(), "DONE", "", "", summary.freed_bytes + summary.trashed_bytes,
        fmt::format("{} freed · {} to Trash · {} skipped", summary.freed_bytes, summary.trashed_bytes,
                    summary.skipped.size())});
    return summary;
}

void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed) {
    Tiers tiers = Tiers::with_real_home();
    std::string method = settings::load_from(settings::settings_file()).clean_method;
    CleanSummary summary = run(app, tiers, requests, confirmed, method);
    app.emit("clean://done", summary);
}

void start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed) {
    threads::spawn_detached([&app, requests = std::move(requests), confirmed] {
        one_at_a_time([&] { run_job(app, requests, confirmed); });
    });
}

}  // namespace clean
