#pragma once
// The scan job: every source on a thread of its own, their answers streamed to the front
// end as they arrive, and a closing summary.
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The coordinator, on the calling thread: starts one thread per source, emits
// "scan://current" then "scan://source" for each answer as it arrives, and "scan://done"
// with the totals and `probe_access()` after the last one (or once every source thread ended).
void run_scan(shell::App& app, const safety::tiers::Tiers& tiers, std::span<const Source> table,
              const std::function<bool()>& probe_access);

// The command: the coordinator on a detached thread, with the current user's rules.
void start_scan(shell::App& app);

}  // namespace scan
