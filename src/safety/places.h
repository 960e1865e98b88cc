#pragma once
// The protected places as they really are: the home folder, each built-in protection in
// force, each folder the user protects and the program's own data folder, each known by the
// folder it really is (device and inode) and every folder above it, under every name the
// system shows it by: through a link, as a sync folder, where a bind mount shows it whole,
// and where a mount shows a folder inside it or a disk mounted inside it (that mount's point
// and all below it lie inside the place). The Trash is read with them, known the same way,
// though what it holds is the user's to empty rather than protected. A job reads them once,
// at its start.
#include <string>
#include <string_view>
#include <vector>

#include "fs/open.h"
#include "platform/mounts.h"
#include "safety/tiers.h"

namespace safety::places {

// What a place protects: the home folder only as a whole; a built-in protection in force or
// the program's own data, itself and all inside it; a folder the user protects, the same and
// locked as macOS's own folders are. The Trash protects nothing: it is the Trash wherever it
// shows, emptied only through the Trash.
enum class Kind { home, protection, chosen, trash };

struct Place {
    Kind kind = Kind::home;
    std::string actual;                     // where it shows, from the root, no link on the way
    std::vector<fs::open::Identity> chain;  // the folder itself, then each folder above it up to the root
    bool whole = true;                      // the Trash's: the folder itself shows at `actual`, else one inside it
};
using Places = std::vector<Place>;

// Every place of these rules as it is now: where it really is, where a mount of `mounts` shows
// it whole, and each mount point that shows a folder inside it or a disk mounted inside it (a
// place of the same kind, the home's aside). One that is not there, or cannot be followed to
// where it really is, is left out.
Places read(const tiers::Tiers& rules, const platform::MountTable& mounts);
// The same with the mount table as it is now (none where it cannot be read).
Places read(const tiers::Tiers& rules);

// The folder with this identity is one of the protected places, or holds one.
bool is_or_holds(const Places& places, const fs::open::Identity& folder);

// How the folder with this identity stands to the Trash, wherever it shows.
enum class TrashTie {
    none,
    trash,   // the Trash folder itself
    inside,  // a folder inside it, shown elsewhere by a mount
    holds,   // a folder above one of those
};
TrashTie trash_tie(const Places& places, const fs::open::Identity& folder);

// `real` (a path from the root with no link on it) written under the home folder `home` when
// it lies under the home's real location `real_home`; unchanged otherwise.
std::string under_home(std::string_view home, std::string_view real_home, std::string_view real);

// The rules with every place of `places` that shows elsewhere added where it shows, written
// under the home folder as the rules write paths: a folder the user protects stays protected
// and locked wherever it shows, a built-in protection in force and the program's own data
// stay protected there, and the Trash is the Trash there. So the rules take anything that lies
// inside a place, under whatever name, for what it is.
tiers::Tiers located(const tiers::Tiers& rules, const Places& places);
// The same with the places read now.
tiers::Tiers located(const tiers::Tiers& rules);

}  // namespace safety::places
