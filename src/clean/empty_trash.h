#pragma once
// Permanent removal of items already in the Trash.
#include <optional>
#include <string>
#include <string_view>

#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"

namespace clean::empty_trash {

// Removes an item of the Trash cleared for it for good, as far as the user may; one of which
// nothing could go because it holds what only another owner may remove is answered with who
// that owner is.
removal::Account delete_trash_item(const Ground& ground, const Cleared& cleared, account::Watch* watch = nullptr);

// Who else owns something inside the entry `name` of the folder open at `folder`: "the
// system", "another user on this Mac (id {})", or nothing when every entry belongs to the user.
std::optional<std::string> foreign_owner_at(int folder, std::string_view name);

}  // namespace clean::empty_trash
