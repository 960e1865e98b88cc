#pragma once
// Removals of hand-picked paths and moves to the Trash.
#include "clean/location.h"
#include "clean/removal.h"

namespace clean::trasher {

// Permanent removal of a hand-picked path, only when the user confirmed it. A link on the
// way is followed to where it really leads, and judged there too.
removal::Removed delete_manual(const Ground& ground, const Target& target, bool confirmed);

// A move to the Trash: the name the item has there (the Trash renames an item whose name is
// taken), empty when it cannot be found in the home folder's Trash (another volume's); or
// the sentence of what failed.
using Trashed = std::expected<std::string, std::string>;

// Moves what the target names to the Trash after its refusals: the real location of its
// parent folder (a link on the way resolved), the entry itself unchanged.
Trashed do_trash(const Ground& ground, const Target& target);

// Moves the entry at `at`: through Finder first (so "Put Back" works), which is given the
// place as a path and checked on afterwards, else through the file manager's own move from
// the held parent folder. Either starts only once `confirm` finds the entry as judged.
Trashed move_to_trash(const Ground& ground, const Location& at);

}  // namespace clean::trasher
