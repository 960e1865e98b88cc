#pragma once
// Moves to the Trash.
#include <optional>

#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"
#include "platform/mounts.h"

namespace clean::trasher {

// A move to the Trash: the name the item has there (the Trash renames an item whose name is
// taken), empty when it cannot be found in the home folder's Trash (another volume's); or
// the sentence of what failed.
using Trashed = std::expected<std::string, std::string>;

// What a move refuses before it starts, from `points` and `trash` (read by the move right
// before it starts, or once by a job whose offers ask what it would refuse; `trash` is the file
// system the Trash takes items from, none where any will do): what `removal::unmounted`
// refuses, as the move would carry a disk into the Trash with it, and an entry whose folder lies
// on another disk than the Trash, which the move would have to copy.
removal::Removed first_check(const removal::MountPoints& points, const std::optional<platform::FileSystem>& trash,
                             const Location& at);

// Moves the cleared entry from the real location of its parent folder (a link on the way
// resolved), the entry itself unchanged: through Finder first (so "Put Back" works), which is
// given the place as a path and checked on afterwards, else through the file manager's own
// move from the held parent folder. Either starts only once `confirm` finds the entry as
// judged; an entry that leaves after that last look is "Already gone", as on every route.
Trashed move_to_trash(const Ground& ground, const Cleared& cleared);

}  // namespace clean::trasher
