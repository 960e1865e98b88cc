#pragma once
// Permanent removal. Every answer is success or one sentence for the user, and every
// refusal comes before anything is touched.
#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "safety/tiers.h"

namespace clean::removal {

using Removed = std::expected<void, std::string>;

// Removes one path: a folder with everything below it (links inside removed as links,
// never followed, working on open folder descriptors), anything else as itself.
Removed remove(std::string_view path);

// The user's sentence for a failed removal with this system error number.
std::string explain_io(int error_number);

// Removes a path only when it is green junk outside the Trash; the two container-tool
// pseudo-paths go to the container tool's prune instead.
Removed delete_green(const safety::tiers::Tiers& tiers, std::string_view path);

// Runs the container tool's client with these three words.
Removed docker_prune(const std::array<std::string_view, 3>& words);

}  // namespace clean::removal
