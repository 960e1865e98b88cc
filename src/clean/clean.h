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
// of why nothing, or not all of it, went. `went` is what a removal took as it counted it,
// also when part of the item stayed (`partly`); a route done by a tool counts nothing.
struct Carried {
    std::expected<std::string, std::string> done;
    account::Went went;
    bool partly = false;
};

// Carries out one request by its verdict: the act of its route, on what the verdict cleared;
// a refused verdict answers its sentence and touches nothing. A removal tells `watch` what
// went while it goes.
Carried carry_out(const Ground& ground, const Verdict& verdict, account::Watch* watch = nullptr);

// How one request came out, as the job counts and tells it: the verb of its progress record
// ("freed", "trashed", "partial" or "skipped"), why it or the rest of it stayed, the bytes it
// counts as freed or moved, and the name a moved item has in the Trash.
struct Outcome {
    std::string verb;
    std::string detail;
    std::uint64_t counted = 0;
    std::string trash_name;
};

// What the request counts: a move, the request's size; a removal done here, what it took and
// never more than the request's size (a file keeps its blocks while a name of it outside the
// item stays); one done by a tool (a snapshot, a prune), the request's size; an item removed
// in part, what went of it.
Outcome outcome_of(const CleanRequest& request, CleanRoute route, const Carried& carried);

// Routes that delete for good what the user will not get back on its own (a Trash item, a
// hand-picked file): their history lines say so, unlike caches that rebuild.
bool deletes_permanently(CleanRoute route);
inline constexpr std::string_view PERMANENT_DETAIL = "deleted permanently";

// One history line of the request, of `bytes`, for the verb "freed", "trashed" or any other
// (a skip, whose line says `reason`); `trash_name` is the name a moved item has in the Trash.
LogEntry log_entry(std::string_view verb, const CleanRequest& request, CleanRoute route, std::uint64_t bytes,
                   std::string reason = {}, std::string trash_name = {});

// The request's history lines: one for how it came out, or for an item removed in part a FREE
// line of what went and a SKIP line of the rest saying why it stayed.
std::vector<LogEntry> history_lines(const CleanRequest& request, CleanRoute route, const Outcome& outcome);

// The job on the calling thread: routes, history, "clean://progress" after each request and
// "clean://working" a few times a second while a long one goes, each record and the summary
// naming `job`. A request counts as `outcome_of` says, and never more than the room its file
// took on disk as it was judged (a sparse file). A request of which only part went counts
// what went as freed, is "partial" in its progress record and among the skipped with why the
// rest stayed.
CleanSummary run(shell::App& app, const safety::tiers::Tiers& tiers, const std::vector<CleanRequest>& requests,
                 bool confirmed, std::string_view method, JobId job = 0);

// A whole job on the calling thread with the current user's rules and clean method, ending
// with "clean://done". Callers run it inside `one_at_a_time`.
void run_job(shell::App& app, const std::vector<CleanRequest>& requests, bool confirmed, JobId job);

// The command: `run_job` on a detached thread, once no other clean job is running. Answers
// the job's id at once; a job that waits for another keeps it.
JobId start_clean(shell::App& app, std::vector<CleanRequest> requests, bool confirmed);

}  // namespace clean
