#pragma once
// The panel's one-click clean: eight sources in turn, their green items that rebuild
// themselves only, handed to the ordinary clean without confirmation.
#include <functional>
#include <span>
#include <vector>

#include "clean/one_at_a_time.h"
#include "clean/records.h"
#include "safety/locks.h"
#include "safety/tiers.h"
#include "scan/scan.h"
#include "shell/app.h"

namespace menubar {

// The eight sources, in the order they run.
std::span<const scan::Source> quick_clean_sources();

// Every green item of `sources` that rebuilds itself (`Tiers::rebuilds`; an app's cache
// group when each of its cache folders does; the QuickLook thumbnails macOS names for this
// user now) and that `offers` does not refuse, looked for with `offers.rules`, in source
// order and each source's own order; a source that cannot be read adds nothing. The user's
// own files, green or not, never go, and neither does what a clean would refuse.
std::vector<clean::CleanRequest> green_requests(const safety::locks::Offers& offers,
                                                std::span<const scan::Source> sources);

using StartClean = std::function<void(shell::App&, std::vector<clean::CleanRequest>, bool)>;

// The worker's body: collects the green requests and starts the clean with them (also
// when there are none), the confirmation flag false.
void run_quick_clean(shell::App& app, const safety::locks::Offers& offers, std::span<const scan::Source> sources,
                     const StartClean& start);

// The command: the body on a detached thread with the current user's rules, what it offers
// judged by the cleaning policy. Answers the clean's job id at once, before the sources have
// been read.
clean::JobId quick_clean(shell::App& app);

}  // namespace menubar
