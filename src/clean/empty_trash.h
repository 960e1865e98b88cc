#pragma once
// Permanent removal of items already in the Trash.
#include <optional>
#include <string>
#include <string_view>

#include "clean/removal.h"
#include "safety/tiers.h"

namespace clean::empty_trash {

removal::Removed delete_trash_item(const safety::tiers::Tiers& tiers, std::string_view path, bool confirmed);

// Who else owns something inside the item: "the system", "another user on this Mac (id {})",
// or nothing when every entry belongs to the user.
std::optional<std::string> foreign_owner(std::string_view path);

}  // namespace clean::empty_trash
