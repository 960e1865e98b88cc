#include "clean/clean.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "clean/app_caches.h"
#include "clean/contents.h"
#include "clean/empty_trash.h"
#include "clean/refusals.h"
#include "clean/snapshot.h"
#include "clean/trasher.h"
#include "core/text.h"
#include "core/threads.h"
#include "fs/size.h"
#include "settings.h"

namespace clean {
namespace {

using removal::Account;
using safety::tiers::Tiers;

Carried removed(const Account& account) {
    auto told = account::answer(account);
    Carried out{std::string(), account.went, account::partly(account)};
    if (!told) out.done = std::unexpected(std::move(told.error()));
    return out;
}

Carried moved(trasher::Trashed trashed) { return Carried{std::move(trashed), {}, false}; }

// How the job reports one long request while it goes.
account::Watch watching(shell::App& app, const CleanRequest& request, std::uint32_t position, std::uint32_t total,
                        JobId job) {
    account::Watch watch;
    watch.tell = [&app, &request, position, total, job](const account::Went& went) {
        app.emit("clean://working", CleanWorking{request.path, request.name, went.bytes, went.entries, position, total, job});
    };
    return watch;
}

// The request as the job counts it: the size the page measured, but never more room than a
// file took on disk as it was judged. A sparse disk image is listed at its length, which
// neither a move nor a deletion gives back.
CleanRequest as_counted(const Verdict& verdict, const CleanRequest& request) {
    CleanRequest counted = request;
    if (!verdict.decision || !verdict.decision->has_place()) return counted;
    const auto& entry = verdict.decision->at().entry;
    if (entry && S_ISREG(entry->st_mode)) counted.size = std::min(request.size, fs::size::allocated(*entry));
    return counted;
}

}  // namespace

Carried carry_out(const Ground& ground, const Verdict& verdict, account::Watch* watch) {
    if (!verdict.decision) return Carried{std::unexpected(verdict.decision.error()), {}, false};
    const Cleared& cleared = *verdict.decision;
    switch (verdict.route) {
        case CleanRoute::DeleteTrashItem: return removed(empty_trash::delete_trash_item(ground, cleared, watch));
        case CleanRoute::DeleteSnapshot: return removed(account::of(snapshot::delete_snapshot(cleared.path())));
        case CleanRoute::CleanAppCaches: return removed(app_caches::clean_app(ground, cleared.path(), watch));
        case CleanRoute::EmptyContents: return removed(contents::clean_contents(ground, cleared, watch));
        case CleanRoute::MoveToTrash:
        case CleanRoute::ManualTrash: return moved(trasher::move_to_trash(ground, cleared));
        case CleanRoute::ManualDelete: return removed(removal::remove(ground, cleared, watch));
        case CleanRoute::DeleteGreen: return removed(removal::delete_green(ground, cleared, watch));
        case CleanRoute::SkipProtected: break;
    }
    // Never cleared: the policy refuses every protected request.
    return Carried{std::unexpected(refusal::never_touched()), {}, false};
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
    for (const auto& asked : requests) {
        ++done;
        const Verdict verdict = policy::judge(ground, asked, method, confirmed);
        const CleanRequest request = as_counted(verdict, asked);
        const CleanRoute route = verdict.route;
        account::Watch watch = watching(app, request, done, total, job);
        Carried result = carry_out(ground, verdict, &watch);
        std::string verb, detail, trash_name;
        std::uint64_t went = 0;
        if (result.done && (route == CleanRoute::MoveToTrash || route == CleanRoute::ManualTrash)) {
            verb = "trashed";
            trash_name = *result.done;
            summary.trashed_bytes += request.size;
        } else if (result.done) {
            verb = "freed";
            summary.freed_bytes += request.size;
        } else {
            // What went before the rest stayed is gone all the same: counted as what it
            // measured, in the summary and the history; what stayed is not.
            verb = result.partly ? "partial" : "skipped";
            detail = result.done.error();
            went = result.partly ? result.went.bytes : 0;
            summary.skipped.push_back(SkippedItem{request.name, request.path, detail, request.size, went});
            if (result.partly) {
                summary.freed_bytes += went;
                CleanRequest part = request;
                part.size = went;
                log::append(log_entry("freed", part, route));
            }
        }
        LogEntry line = log_entry(verb, request, route, std::move(trash_name));
        if (result.partly) {
            line.bytes = request.size > went ? request.size - went : 0;
            line.detail = detail;
        }
        log::append(line);
        app.emit("clean://progress", CleanProgress{request.path, request.name, request.size, verb, detail,
                                                   summary.freed_bytes, summary.trashed_bytes, done, total, job, went});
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
