#pragma once
// The clean job: every confirmed request carried out by its route, in order, with one
// history line and one progress event per item and a summary at the end.
#include <string_view>
#include <vector>

#include "clean/log.h"
#include "clean/records.h"
#include "clean/removal.h"
#include "safety/tiers.h"
#include "shell/app.h"

namespace clean {

enum class CleanRoute {
    DeleteTrashItem,
    DeleteSnapshot,
    CleanAppCaches,
    EmptyContents,
    MoveToTrash,
    ManualTrash,
    ManualDelete,
    DeleteGreen,
    SkipProtected,
};
std::string_view route_name(CleanRoute route);

// The route for one request. The tier and Trash tests look at where the path really leads
// as well as at its text.
CleanRoute route_for(const safety::tiers::Tiers& tiers, const CleanRequest& request, std::string_view method);

// Carries out one request by its route; every refusal comes before anything is touched.
removal::Removed carry_out(CleanRoute route, const safety::tiers::Tiers& tiers, const CleanRequest& request,
                           bool confirmed);

// The request's history line for the verb "freed", "trashed" or "skipped".
LogEntry log_entry(std::string_view verb, const CleanRequest& request);

// The job on the calling thread: routes, history, "clean://progress" after each request.
CleanSummary run(shell::App& app, const safety::tiers::Tiers& tiers, const std::vector<CleanRequest>& requests,
                 bool confirmed, std::string_view method);

// A whole job on the calling thread with the current user's rules and clean method, ending
// with "clean://done". Callers run it inside `one_at_a_time`.
void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed);

// The command: `run_job` on a detached thread, once no other clean job is running.
void start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed);

}  // namespace clean
