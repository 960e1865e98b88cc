#pragma once
// Text as the program meets it: bytes checked and shown as UTF-8, compared in lower case, and
// read into lines and words, as every reader of a tool's output does. Paths are raw bytes;
// anything shown to the user goes through `lossy` first (a path the page may send back
// travels as its wire form instead, core/wire_path.h).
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

// ASCII white space: blank, tab, line feed, carriage return, form feed, vertical tab. What
// separates the words of the tools' outputs.
bool blank(char c);

// Leading and trailing ASCII white space removed.
std::string_view trim(std::string_view text);

// Leading ASCII white space removed.
std::string_view skip_blanks(std::string_view text);

// The next word after any leading white space, empty when none is left; `text` moves past it.
std::string_view take_word(std::string_view& text);

// The words of the text, each a run of characters that are not white space.
std::vector<std::string_view> words(std::string_view text);
std::vector<std::string_view> words(std::string&&) = delete;  // the words are views into the text

// The text's lines, split at "\n" with a "\r" before it removed; a final "\n" ends the last
// line rather than starting an empty one.
std::vector<std::string_view> lines(std::string_view text);

}  // namespace text
