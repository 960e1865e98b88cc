#pragma once
// The duplicate move's own rule: the other copies of a file go only while a copy the user
// keeps is still there, as the file the finder found, so a move never takes the last copy
// unasked. Asked when the request is judged and again by the act right before it moves.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clean/location.h"
#include "clean/records.h"

namespace clean::copies {

// The sentence that keeps the entry at `path` (found at `going`, when it was) when `keeps`
// names kept copies and none of them is still there as the file the finder saw, as an entry
// of its own; nothing when one is, or when `keeps` is empty (the user chose every copy).
std::optional<std::string> last_copy_refusal(const std::vector<KeptCopy>& keeps, std::string_view path,
                                             const Location* going);

}  // namespace clean::copies
