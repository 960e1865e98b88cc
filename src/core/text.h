#pragma once
// Paths are raw bytes; anything shown to the user goes through `lossy` first (a path the page
// may send back travels as its wire form instead, core/wire_path.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The bytes as UTF-8, every invalid sequence replaced by U+FFFD (one per maximal invalid part).
std::string lossy(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when none does there.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at);

// The bytes as `lossy` gives them, with the ASCII letters in lower case.
std::string lower_ascii(std::string_view bytes);

// Text in lower case, as Unicode lower-cases Latin, Greek and Cyrillic letters (the dotted
// capital I becomes "i" and a combining dot); characters of other scripts stay as they are.
std::string lower_case(std::string_view utf8);

// Leading and trailing ASCII white space removed.
std::string_view trim(std::string_view text);

// The text's lines, split at "\n" with a "\r" before it removed; a final "\n" ends the last
// line rather than starting an empty one.
std::vector<std::string_view> lines(std::string_view text);

}  // namespace text
