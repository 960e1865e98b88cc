#pragma once
// Removals of hand-picked paths and moves to the Trash.
#include <string_view>

#include "clean/removal.h"
#include "safety/tiers.h"

namespace clean::trasher {

// Permanent removal of a hand-picked path, only when the user confirmed it.
removal::Removed delete_manual(const safety::tiers::Tiers& tiers, std::string_view path, bool confirmed);

// Moves a path to the Trash: through Finder first (so "Put Back" works), else through the
// file manager's own move.
removal::Removed do_trash(const safety::tiers::Tiers& tiers, std::string_view path);

}  // namespace clean::trasher
