#include "clean/clean.h"

#include <fmt/format.h>

#include "clean/app_caches.h"
#include "clean/contents.h"
#include "clean/empty_trash.h"
#include "clean/guard.h"
#include "clean/refusals.h"
#include "clean/snapshot.h"
#include "clean/trasher.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "settings.h"

namespace clean {
namespace {

using removal::Removed;
using safety::tiers::Tier;
using safety::tiers::Tiers;

std::unexpected<std::string> refuse(std::string sentence) { return std::unexpected(std::move(sentence)); }

// The routes that move nothing to the Trash give no name.
Carried unnamed(Removed done) {
    if (!done) return std::unexpected(std::move(done.error()));
    return std::string();
}

bool is_docker(std::string_view path) { return path == "docker://build-cache" || path == "docker://dangling-images"; }

bool is_contents(std::string_view path) { return path.size() >= 2 && path.ends_with("/*"); }

// The usable texts of a contents request: the pattern and its folder.
Removed contents_usable(std::string_view path) {
    if (auto ok = guard::usable(path); !ok) return ok;
    return guard::usable(path.substr(0, path.size() - 2));
}

// Routes a scan found its way to act only where the path leads without a link: the scan
// never offers one, so a link there now was put in since.
Carried moved_to_trash(const Ground& ground, const Target& target, bool link_free) {
    if (auto ok = guard::check(ground, target); !ok) return std::unexpected(std::move(ok.error()));
    if (guard::judge(ground, target).tier == Tier::red) return refuse(refusal::is_protected(target.path));
    if (link_free && target.location && target.location->through_link)
        return refuse(refusal::through_link(target.path));
    return trasher::do_trash(ground, target);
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

Verdict route_for(const Ground& ground, const CleanRequest& request, std::string_view method) {
    const std::string& path = request.path;
    const std::string& category = request.category;
    Verdict verdict{CleanRoute::SkipProtected, locate(ground, path)};
    auto route = [&]() {
        if (category == "trash") return CleanRoute::DeleteTrashItem;
        auto judged = guard::judge(ground, verdict.target);
        if (judged.in_trash_any) return CleanRoute::DeleteTrashItem;
        if (category == "app_datacaches") return CleanRoute::CleanAppCaches;
        if (category == "snapshots") return CleanRoute::DeleteSnapshot;
        if (is_contents(path)) return CleanRoute::EmptyContents;
        if (category == "manual_delete") return CleanRoute::ManualDelete;
        if (category == "manual") return CleanRoute::ManualTrash;
        switch (judged.tier) {
            case Tier::amber: return CleanRoute::MoveToTrash;
            case Tier::red: return CleanRoute::SkipProtected;
            case Tier::green: break;
        }
        if (method == "trash" && !is_docker(path)) return CleanRoute::MoveToTrash;
        // Only what an app recreates is deleted outright; the user's own files, installers
        // among them, go to the Trash whatever the method.
        if (!judged.rebuilds) return CleanRoute::MoveToTrash;
        return CleanRoute::DeleteGreen;
    };
    verdict.route = route();
    return verdict;
}

Carried carry_out(const Ground& ground, const Verdict& verdict, bool confirmed) {
    const Target& target = verdict.target;
    const std::string& path = target.path;
    switch (verdict.route) {
        case CleanRoute::DeleteTrashItem:
            return unnamed(empty_trash::delete_trash_item(ground, target, confirmed));
        case CleanRoute::DeleteSnapshot:
            if (paths::has_nul(path)) return refuse(refusal::nul_byte());
            return unnamed(snapshot::delete_snapshot(path));
        case CleanRoute::CleanAppCaches:
            if (paths::has_nul(path)) return refuse(refusal::nul_byte());
            return unnamed(app_caches::clean_app(ground, path));
        case CleanRoute::EmptyContents:
            if (auto ok = contents_usable(path); !ok) return unnamed(ok);
            return unnamed(contents::clean_contents(ground, target));
        case CleanRoute::MoveToTrash:
            return moved_to_trash(ground, target, true);
        case CleanRoute::ManualTrash:
            if (auto ok = guard::check_picked(ground, target); !ok) return unnamed(ok);
            if (guard::judge(ground, target).system_locked) return refuse(refusal::part_of_macos(path));
            return trasher::do_trash(ground, target);
        case CleanRoute::ManualDelete:
            return unnamed(trasher::delete_manual(ground, target, confirmed));
        case CleanRoute::DeleteGreen:
            if (auto ok = guard::check(ground, target); !ok) return unnamed(ok);
            if (guard::judge(ground, target).tier != Tier::green) return refuse(refusal::not_green(path));
            return unnamed(removal::delete_green(ground, target));
        case CleanRoute::SkipProtected:
            break;
    }
    return refuse(refusal::never_touched());
}

bool deletes_permanently(CleanRoute route) {
    return route == CleanRoute::DeleteTrashItem || route == CleanRoute::ManualDelete;
}

LogEntry log_entry(std::string_view verb, const CleanRequest& request, CleanRoute route, std::string trash_name) {
    std::string op = verb == "trashed" ? "TRASH" : verb == "freed" ? "FREE" : "SKIP";
    std::string detail = op == "FREE" && deletes_permanently(route) ? std::string(PERMANENT_DETAIL) : std::string();
    if (op != "TRASH") trash_name.clear();
    // The history is text: the path as the user reads it.
    return LogEntry{log::now_ms(), std::move(op), request.name, text::lossy(request.path), request.size,
                    std::move(detail), std::move(trash_name)};
}

CleanSummary run(shell::App& app, const Tiers& tiers, const std::vector<CleanRequest>& requests, bool confirmed,
                 std::string_view method, JobId job) {
    CleanSummary summary;
    summary.job = job;
    // The home folder is resolved and opened once, for every request of the job.
    const Ground ground(tiers);
    const auto total = static_cast<std::uint32_t>(requests.size());
    std::uint32_t done = 0;
    for (const auto& request : requests) {
        ++done;
        const Verdict verdict = route_for(ground, request, method);
        const CleanRoute route = verdict.route;
        Carried result = carry_out(ground, verdict, confirmed);
        std::string verb, detail, trash_name;
        if (!result) {
            verb = "skipped";
            detail = result.error();
            summary.skipped.push_back(SkippedItem{request.name, request.path, detail, request.size});
        } else if (route == CleanRoute::MoveToTrash || route == CleanRoute::ManualTrash) {
            verb = "trashed";
            trash_name = *result;
            summary.trashed_bytes += request.size;
        } else {
            verb = "freed";
            summary.freed_bytes += request.size;
        }
        log::append(log_entry(verb, request, route, std::move(trash_name)));
        app.emit("clean://progress", CleanProgress{request.path, request.name, request.size, verb, detail,
                                                   summary.freed_bytes, summary.trashed_bytes, done, total, job});
    }
    log::append(LogEntry{
        log::now_ms(), "DONE", "", "", summary.freed_bytes + summary.trashed_bytes,
        fmt::format("{} freed · {} to Trash · {} skipped", summary.freed_bytes, summary.trashed_bytes,
                    summary.skipped.size()),
        ""});
    return summary;
}

void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed, JobId job) {
    Tiers tiers = Tiers::with_real_home();
    std::string method = settings::load_from(settings::settings_file()).clean_method;
    CleanSummary summary = run(app, tiers, requests, confirmed, method, job);
    app.emit("clean://done", summary);
}

JobId start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed) {
    const JobId job = next_job_id();
    threads::spawn_detached([&app, requests = std::move(requests), confirmed, job] {
        one_at_a_time([&] { run_job(app, requests, confirmed, job); });
    });
    return job;
}

}  // namespace clean
