#pragma once
// The protected places as they really are: the home folder, each built-in protection in
// force, each folder the user protects and the program's own data folder, each known by the
// folder it really is (device and inode) and every folder above it. A folder that is one of
// them, or holds one, is known so under any name: through a link, as a sync folder, as a bind
// mount.
#include <string>
#include <string_view>
#include <vector>

#include "fs/open.h"
#include "safety/tiers.h"

namespace safety::places {

struct Place {
    std::string actual;                     // where it really is, from the root, no link on the way
    std::vector<fs::open::Identity> chain;  // the folder itself, then each folder above it up to the root
};
using Places = std::vector<Place>;

// Every place of these rules as it is now, and each again where a mount shows it under
// another path (a bind-mounted place where its folder really lies); one that is not there, or
// cannot be followed to where it really is, is left out.
Places read(const tiers::Tiers& rules);

// The folder with this identity is one of the places, or holds one.
bool is_or_holds(const Places& places, const fs::open::Identity& folder);

// `real` (a path from the root with no link on it) written under the home folder `home` when
// it lies under the home's real location `real_home`; unchanged otherwise.
std::string under_home(std::string_view home, std::string_view real_home, std::string_view real);

// The rules with the real location of every place that a link or a mount shows elsewhere added, written
// under the home folder as the rules write paths: a folder the user protects stays protected
// and locked wherever it really is, and a built-in protection in force and the program's own
// data stay protected there.
tiers::Tiers located(const tiers::Tiers& rules);

}  // namespace safety::places
