#pragma once
// Uninstalling apps: each bundle and what it left in the user's Library moved to the Trash,
// reported through the clean job's events and records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clean/one_at_a_time.h"
#include "clean/records.h"
#include "safety/tiers.h"
#include "shell/app.h"
#include "uninstall/installed.h"
#include "uninstall/leftovers.h"

namespace uninstall {

// The leftovers of one app that no other installed app claims, found by its name and the
// identifier the app list shows (the apps of the last reading while their folders are as they
// were: installed::current), those another copy uses too naming it; nothing for a path that
// is not absolute, or for a link to an app, which moves nothing.
std::vector<Leftover> app_leftovers(const safety::tiers::Tiers& tiers, std::string_view app_path);
// The command, with the current user's home folder.
std::vector<Leftover> app_leftovers(std::string_view app_path);

// One path to move, measured before anything moves; `kept` holds why it stays without a
// move being tried (empty: it is moved); `bundle` marks an app itself, which the account
// counts when it moved.
struct Entry {
    std::string path;
    std::uint64_t size = 0;
    std::string kept;
    bool bundle = false;

    bool operator==(const Entry&) const = default;
};
using List = std::vector<Entry>;

// The bundle as requested, then the leftovers no other app of `apps` claims; one that another
// copy among `apps` still uses is kept, saying which. A path that is not absolute is listed alone, unmeasured, for the
// move to refuse. A bundle that is a link is listed alone and kept: the app stays where it
// lies, and so do the leftovers it still uses.
List plan(const safety::tiers::Tiers& tiers, const installed::Apps& apps, std::string_view app);
// The same among the apps installed now.
List plan(const safety::tiers::Tiers& tiers, std::string_view app);

// Every path with its size, in order, the first as the app of a detailed uninstall. When it
// is a link, every path is kept, as plan keeps them.
List measure(const std::vector<std::string>& paths);

// `measure`'s list with every path that a copy of the first path's app still uses kept, as
// plan keeps it, from a reading of the installed apps made now.
List plan_items(const safety::tiers::Tiers& tiers, const std::vector<std::string>& paths);

// Moves every entry to the Trash in order, refusing what may not be moved and reporting
// what is kept as skipped with its reason; emits "clean://progress" after each, writes a
// "TRASH" line for each moved one and a "SKIP" line saying why for each one that stayed, and the
// "DONE" line at the end, counting the apps whose bundle moved. Every record and the
// summary name `job`.
clean::CleanSummary trash_all(shell::App& app, const safety::tiers::Tiers& tiers, const List& list,
                              clean::JobId job = 0);

// The apps' plans joined, each path once (what two of them share goes with the first), all
// measured first, then moved.
clean::CleanSummary run(shell::App& app, const safety::tiers::Tiers& tiers, const std::vector<std::string>& apps,
                        clean::JobId job = 0);

// The commands: the work on a detached thread with the current user's rules, then
// "clean://done" with the summary. Each answers its job's id at once.
clean::JobId uninstall_apps(shell::App& app, std::vector<std::string> paths);
clean::JobId uninstall_items(shell::App& app, std::vector<std::string> paths);

}  // namespace uninstall
