#pragma once
// Paths are raw bytes; anything shown to the user or sent as JSON goes through `lossy` first.
#include <string>
#include <string_view>

namespace text {

// The bytes as UTF-8, every invalid sequence replaced by U+FFFD (one per maximal invalid part).
std::string lossy(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// Leading and trailing ASCII white space removed.
std::string_view trim(std::string_view text);

}  // namespace text
