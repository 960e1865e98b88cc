#pragma once
// The scan job: every source on a thread of its own, their answers streamed to the front
// end as they arrive, and a closing summary.
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "safety/locks.h"
#include "safety/tiers.h"
#include "scan/records.h"
#include "shell/app.h"

namespace scan {

// A source's answer: what it found, or the sentence that says why it cannot look.
using Found = std::expected<std::vector<ScanItem>, std::string>;

struct Source {
    std::string_view name;
    std::function<Found(const safety::tiers::Tiers&)> scan;
};

// The sixteen sources, in their fixed order.
std::span<const Source> sources();

// A found item: its path's own bytes, its last component as text, the tier of the path's
// own bytes.
ScanItem item(const safety::tiers::Tiers& tiers, std::string_view path, std::string category, std::uint64_t size,
              std::string reason);

// Runs one source and wraps its answer.
SourceResult run_source(const Source& source, const safety::tiers::Tiers& tiers);

// Each item a clean would refuse, made red with the clean's sentence for its reason: never
// preselected, never counted, never taken by a clean that was not picked by hand. An item of
// which a clean would take only part (what the user may not remove stays) is offered by that
// part, and its reason says what stays.
void refuse(std::vector<ScanItem>& items, const safety::locks::Offers& offers);

// The coordinator, on the calling thread: starts one thread per source, each looking with the
// job's `offers.rules` and marking what a clean would refuse, emits "scan://current" then
// "scan://source" for each answer as it arrives, and "scan://done" with the totals and
// `probe_access()` after the last one (or once every source thread ended).
void run_scan(shell::App& app, const safety::locks::Offers& offers, std::span<const Source> table,
              const std::function<bool()>& probe_access);

// The command: the coordinator on a detached thread, with the current user's rules and the
// offers judged by `judge` (the cleaning policy's, handed in by the command table).
void start_scan(shell::App& app, safety::locks::OfferJudge judge);

}  // namespace scan
