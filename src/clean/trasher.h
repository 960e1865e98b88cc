#pragma once
// Moves to the Trash.
#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"

namespace clean::trasher {

// Moves the cleared entry from the real location of its parent folder (a link on the way
// resolved), the entry itself unchanged: through Finder first (so "Put Back" works), which is
// given the place as a path and checked on afterwards, else through the file manager's own
// move from the held parent folder. Either starts only once `confirm` finds the entry as
// judged.
removal::Removed move_to_trash(const Ground& ground, const Cleared& cleared);

}  // namespace clean::trasher
