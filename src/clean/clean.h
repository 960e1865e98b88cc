#pragma once
// The clean job: every confirmed request carried out by its route, in order, with one
// history line and one progress event per item and a summary at the end.
#include <string_view>
#include <vector>

#include "clean/account.h"
#include "clean/location.h"
#include "clean/log.h"
#include "clean/one_at_a_time.h"
#include "clean/policy.h"
#include "clean/records.h"
#include "clean/removal.h"
#include "safety/tiers.h"
#include "shell/app.h"

namespace clean {

// What carrying out one request came to. `done`: for a move to the Trash, the name the item
// has there (empty for every other route, and when it could not be found); or the sentence
// of why nothing, or not all of it, went. `went` is what a removal took, also when part of
// the item stayed (`partly`).
struct Carried {
    std::expected<std::string, std::string> done;
    account::Went went;
    bool partly = false;
};

// Carries out one request by its verdict: the act of its route, on what the verdict cleared;
// a refused verdict answers its sentence and touches nothing. A removal tells `watch` what
// went while it goes.
Carried carry_out(const Ground& ground, const Verdict& verdict, account::Watch* watch = nullptr);

// Routes that delete for good what the user will not get back on its own (a Trash item, a
// hand-picked file): their history lines say so, unlike caches that rebuild.
bool deletes_permanently(CleanRoute route);
inline constexpr std::string_view PERMANENT_DETAIL = "deleted permanently";

// The request's history line for the verb "freed", "trashed" or "skipped", by its route;
// `trash_name` is the name a moved item has in the Trash.
LogEntry log_entry(std::string_view verb, const CleanRequest& request, CleanRoute route = CleanRoute::DeleteGreen,
                   std::string trash_name = {});

// The job on the calling thread: routes, history, "clean://progress" after each request and
// "clean://working" a few times a second while a long one goes, each record and the summary
// naming `job`. A request counts at its size, or at the room its file took on disk where that
// is less (a sparse file). A request of which only part went counts what went as freed, is "partial"
// in its progress record and among the skipped with why the rest stayed, and writes a FREE
// line of what went and a SKIP line of the rest.
CleanSummary run(shell::App& app, const safety::tiers::Tiers& tiers, const std::vector<CleanRequest>& requests,
                 bool confirmed, std::string_view method, JobId job = 0);

// A whole job on the calling thread with the current user's rules and clean method, ending
// with "clean://done". Callers run it inside `one_at_a_time`.
void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed, JobId job);

// The command: `run_job` on a detached thread, once no other clean job is running. Answers
// the job's id at once; a job that waits for another keeps it.
JobId start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed);

}  // namespace clean
