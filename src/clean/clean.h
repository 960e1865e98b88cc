#pragma once
// The clean job: every confirmed request carried out by its route, in order, with one
// history line and one progress event per item and a summary at the end.
#include <string_view>
#include <vector>

#include "clean/location.h"
#include "clean/log.h"
#include "clean/one_at_a_time.h"
#include "clean/policy.h"
#include "clean/records.h"
#include "clean/removal.h"
#include "safety/tiers.h"
#include "shell/app.h"

namespace clean {

// What carrying out one request came to: for a move to the Trash, the name the item has
// there (empty for every other route, and when it could not be found); or the sentence of
// why nothing was done.
using Carried = std::expected<std::string, std::string>;

// Carries out one request by its verdict: the act of its route, on what the verdict cleared;
// a refused verdict answers its sentence and touches nothing. For a request that stands for
// what a folder holds, `went` is what the entries that went took (also when a later one
// stopped the rest).
Carried carry_out(const Ground& ground, const Verdict& verdict, std::uint64_t& went);

// Routes that delete for good what the user will not get back on its own (a Trash item, a
// hand-picked file): their history lines say so, unlike caches that rebuild.
bool deletes_permanently(CleanRoute route);
inline constexpr std::string_view PERMANENT_DETAIL = "deleted permanently";

// The request's history line for the verb "freed", "trashed" or "skipped", by its route;
// `trash_name` is the name a moved item has in the Trash.
LogEntry log_entry(std::string_view verb, const CleanRequest& request, CleanRoute route = CleanRoute::DeleteGreen,
                   std::string trash_name = {});

// The job on the calling thread: routes, history, "clean://progress" after each request,
// each record and the summary naming `job`.
CleanSummary run(shell::App& app, const safety::tiers::Tiers& tiers, const std::vector<CleanRequest>& requests,
                 bool confirmed, std::string_view method, JobId job = 0);

// A whole job on the calling thread with the current user's rules and clean method, ending
// with "clean://done". Callers run it inside `one_at_a_time`.
void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed, JobId job);

// The command: `run_job` on a detached thread, once no other clean job is running. Answers
// the job's id at once; a job that waits for another keeps it.
JobId start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed);

}  // namespace clean
