#pragma once
// The duplicate move's own rule: the other copies of a file go only while a copy the user
// keeps is still there, as the file the finder found, so a move never takes the last copy
// unasked.
#include <optional>
#include <string>

#include "clean/records.h"

namespace clean::copies {

// The sentence that keeps `request` when it names kept copies and none of them is still at
// its path as the file the finder saw there; nothing when one is, or when it names none (the
// user chose every copy).
std::optional<std::string> last_copy_refusal(const CleanRequest& request);

}  // namespace clean::copies
