#pragma once
// The apps installed for this user, each known by the bundle it is, its identifier and its
// name, so that what one app left behind is told from what another still uses. One reading
// of the application folders is kept while nothing in them changes, for what only shows.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fs/open.h"
#include "safety/tiers.h"
#include "uninstall/leftovers.h"

namespace uninstall::installed {

struct App {
    std::string path;  // as listed
    std::string bundle_id;  // empty when none was found
    std::string name;
    // The bundle links followed, so a link to an app is that app; none for a link to nothing.
    std::optional<fs::open::Identity> identity;
};
using Apps = std::vector<App>;

// "/Applications", then the home folder's Applications.
std::vector<std::string> default_roots(const safety::tiers::Tiers& tiers);

// An entry the app list shows: named *.app, neither the program's own bundle nor a macOS
// installer.
bool listed(std::string_view entry);

// Spotlight's identifier, else the one the bundle's Info property list names.
std::optional<std::string> bundle_id(std::string_view app);

// Where the app really lies when `app`, a bundle's path (ending in ".app"), is a link to a
// folder (a bundle installed elsewhere and linked into Applications); none for anything
// else, a link that leads nowhere too.
std::optional<std::string> linked_app(std::string_view app);

// Every listed bundle below the roots (uninstall::app_folders), in its order (a root that
// cannot be listed is passed over), each with its identifier read once. Spotlight is asked
// for a limited time in all: once that is spent, the identifiers come from the Info lists
// alone. Always read afresh, and kept for `current`.
Apps list(std::span<const std::string> roots);

// The apps of the last reading of these roots while everything it read is as it was (the
// folders, each bundle and its Info list: app_folders::Stamp), else a new reading. Only for
// what is shown: whatever removes reads afresh with `list`.
Apps current(std::span<const std::string> roots);

// `app` with the identifier it is listed with in `apps` when it is one of them (the same
// bundle, whatever the path's spelling), else described now.
App find(const Apps& apps, std::string_view app);

// Every installed app other than `app` and those of `going` (another bundle: a link to `app`
// is `app`).
leftovers::Others others_than(const Apps& apps, const App& app, const Apps& going = {});

// The leftovers of `app`, none of another app of `apps`, each naming the other copies that
// use it too (none of `going`, which leave with it): the one rule the list, the details and
// the uninstall share.
std::vector<Leftover> leftovers_of(const safety::tiers::Tiers& tiers, const Apps& apps, const App& app,
                                   const Apps& going = {});

namespace testing {
// How many times the apps' identifiers were read (once per reading).
std::size_t readings();
}  // namespace testing

}  // namespace uninstall::installed
