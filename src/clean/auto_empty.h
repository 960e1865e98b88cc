#pragma once
// Emptying the Trash of entries older than the user's number of days, once per start.
#include <chrono>
#include <cstdint>
#include <functional>

#include "safety/tiers.h"

namespace clean::auto_empty {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Reads `auto_empty_days`; when it is not 0, removes every Trash entry whose status-change
// time lies more than that many days back. Answers the bytes removed.
std::uint64_t run_if_enabled();

// The removal itself, with the job's rules and a clock of the caller's (tests pass their
// own). Does nothing unless the home folder's .Trash is a real folder reached without a link;
// each entry is listed, judged and removed relative to that one open folder.
std::uint64_t empty_older_than(const safety::tiers::Tiers& tiers, std::uint32_t days, const Clock& now);

}  // namespace clean::auto_empty
