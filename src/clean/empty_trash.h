#pragma once
// Permanent removal of items already in the Trash.
#include <optional>
#include <string>
#include <string_view>

#include "clean/location.h"
#include "clean/removal.h"

namespace clean::empty_trash {

// Removes an item of the Trash for good, only when the user confirmed it and it lies inside
// the real Trash both as written and as it really is, reached without a link.
removal::Removed delete_trash_item(const Ground& ground, const Target& target, bool confirmed);

// Who else owns something inside the item: "the system", "another user on this Mac (id {})",
// or nothing when every entry belongs to the user.
std::optional<std::string> foreign_owner(std::string_view path);
// The same for the entry `name` in the folder open at `folder`.
std::optional<std::string> foreign_owner_at(int folder, std::string_view name);

}  // namespace clean::empty_trash
