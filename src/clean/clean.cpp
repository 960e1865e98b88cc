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

bool moves_to_trash(CleanRoute route) { return route == CleanRoute::MoveToTrash || route == CleanRoute::ManualTrash; }

// A removal done here counted every entry it took: it counts what went, never more than the
// page showed. One done by a tool (a snapshot, the container tool's prune) counted nothing,
// and counts as the page measured it.
std::uint64_t freed_of(const CleanRequest& request, const account::Went& went) {
    return went.entries > 0 ? std::min(request.size, went.bytes) : request.size;
}

// The request's place in the job's totals and among the skipped.
void count_in(CleanSummary& summary, const CleanRequest& request, const Outcome& outcome) {
    if (outcome.verb == "trashed") summary.trashed_bytes += outcome.counted;
    if (outcome.verb == "freed" || outcome.verb == "partial") summary.freed_bytes += outcome.counted;
    if (outcome.verb == "skipped" || outcome.verb == "partial") {
        const std::uint64_t went = outcome.verb == "partial" ? outcome.counted : 0;
        summary.skipped.push_back(SkippedItem{request.name, request.path, outcome.detail, request.size, went});
    }
}

// The one record of the request, with the job's totals after it: an item that went whole at
// what it counts, any other at its request's size.
CleanProgress progress_of(const CleanRequest& request, const Outcome& outcome, const CleanSummary& summary,
                          std::uint32_t position, std::uint32_t total) {
    const bool whole = outcome.verb == "freed" || outcome.verb == "trashed";
    const std::uint64_t went = outcome.verb == "partial" ? outcome.counted : 0;
    return CleanProgress{request.path, request.name, whole ? outcome.counted : request.size, outcome.verb,
                         outcome.detail, summary.freed_bytes, summary.trashed_bytes, position, total, summary.job,
                         went};
}

// The job's last line.
LogEntry summary_line(const CleanSummary& summary) {
    std::string detail = fmt::format("{} freed · {} to Trash · {} skipped", summary.freed_bytes,
                                     summary.trashed_bytes, summary.skipped.size());
    return LogEntry{log::now_ms(), "DONE", "", "", summary.freed_bytes + summary.trashed_bytes, std::move(detail), ""};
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

Outcome outcome_of(const CleanRequest& request, CleanRoute route, const Carried& carried) {
    if (!carried.done) {
        // What went before the rest stayed is gone all the same, counted as it measured.
        if (carried.partly) return Outcome{"partial", carried.done.error(), carried.went.bytes, {}};
        return Outcome{"skipped", carried.done.error(), 0, {}};
    }
    if (moves_to_trash(route)) return Outcome{"trashed", {}, request.size, *carried.done};
    return Outcome{"freed", {}, freed_of(request, carried.went), {}};
}

LogEntry log_entry(std::string_view verb, const CleanRequest& request, CleanRoute route, std::uint64_t bytes,
                   std::string reason, std::string trash_name) {
    std::string op = verb == "trashed" ? "TRASH" : verb == "freed" ? "FREE" : "SKIP";
    std::string detail;
    if (op == "FREE" && deletes_permanently(route)) detail = PERMANENT_DETAIL;
    if (op == "SKIP") detail = std::move(reason);
    if (op != "TRASH") trash_name.clear();
    // The history is text: the path as the user reads it.
    return LogEntry{log::now_ms(), std::move(op), request.name, text::lossy(request.path), bytes, std::move(detail),
                    std::move(trash_name)};
}

std::vector<LogEntry> history_lines(const CleanRequest& request, CleanRoute route, const Outcome& outcome) {
    if (outcome.verb != "partial")
        return {log_entry(outcome.verb, request, route, outcome.verb == "skipped" ? request.size : outcome.counted,
                          outcome.detail, outcome.trash_name)};
    const std::uint64_t stayed = request.size > outcome.counted ? request.size - outcome.counted : 0;
    return {log_entry("freed", request, route, outcome.counted),
            log_entry("skipped", request, route, stayed, outcome.detail)};
}

CleanSummary run(shell::App& app, const Tiers& tiers, const std::vector<CleanRequest>& requests, bool confirmed,
                 std::string_view method, JobId job) {
    CleanSummary summary;
    summary.job = job;
    // The home folder is resolved and opened once, for every request of the job.
    const Ground ground(tiers);
    const auto total = static_cast<std::uint32_t>(requests.size());
    std::uint32_t position = 0;
    for (const auto& asked : requests) {
        ++position;
        const Verdict verdict = policy::judge(ground, asked, method, confirmed);
        const CleanRequest request = as_counted(verdict, asked);
        account::Watch watch = watching(app, request, position, total, job);
        const Outcome outcome = outcome_of(request, verdict.route, carry_out(ground, verdict, &watch));
        count_in(summary, request, outcome);
        for (auto& line : history_lines(request, verdict.route, outcome)) log::append(line);
        app.emit("clean://progress", progress_of(request, outcome, summary, position, total));
    }
    log::append(summary_line(summary));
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
