#include "clean/clean.h"

#include <fmt/format.h>

#include "clean/app_caches.h"
#include "clean/contents.h"
#include "clean/empty_trash.h"
#include "clean/refusals.h"
#include "clean/snapshot.h"
#include "clean/trasher.h"
#include "core/text.h"
#include "core/threads.h"
#include "settings.h"

namespace clean {
namespace {

using removal::Removed;
using safety::tiers::Tiers;

// The routes that move nothing to the Trash give no name.
Carried unnamed(Removed done) {
    if (!done) return std::unexpected(std::move(done.error()));
    return std::string();
}

}  // namespace

Carried carry_out(const Ground& ground, const Verdict& verdict, std::uint64_t& went) {
    went = 0;
    if (!verdict.decision) return std::unexpected(verdict.decision.error());
    const Cleared& cleared = *verdict.decision;
    switch (verdict.route) {
        case CleanRoute::DeleteTrashItem: return unnamed(empty_trash::delete_trash_item(ground, cleared));
        case CleanRoute::DeleteSnapshot: return unnamed(snapshot::delete_snapshot(cleared.path()));
        case CleanRoute::CleanAppCaches: return unnamed(app_caches::clean_app(ground, cleared.path()));
        case CleanRoute::EmptyContents: {
            auto emptied = contents::clean_contents(ground, cleared);
            went = emptied.went;
            return unnamed(std::move(emptied.done));
        }
        case CleanRoute::MoveToTrash:
        case CleanRoute::ManualTrash: return trasher::move_to_trash(ground, cleared);
        case CleanRoute::ManualDelete: return unnamed(removal::remove(ground, cleared));
        case CleanRoute::DeleteGreen: return unnamed(removal::delete_green(ground, cleared));
        case CleanRoute::SkipProtected: break;
    }
    // Never cleared: the policy refuses every protected request.
    return std::unexpected(refusal::never_touched());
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
        const Verdict verdict = policy::judge(ground, request, method, confirmed);
        const CleanRoute route = verdict.route;
        std::uint64_t went = 0;
        Carried result = carry_out(ground, verdict, went);
        std::string verb, detail, trash_name;
        if (!result) {
            verb = "skipped";
            detail = result.error();
            summary.skipped.push_back(SkippedItem{request.name, request.path, detail, request.size});
            // What went before the rest was stopped is gone all the same: counted, and in the
            // history, as what it measured.
            if (went > 0) {
                summary.freed_bytes += went;
                CleanRequest part = request;
                part.size = went;
                log::append(log_entry("freed", part, route));
            }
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
