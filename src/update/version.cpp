/*
 * Turns version text into three numbers. `parts` trims Unicode white space from both ends, cuts at
 * the first '-' or '+', and reads one to three dot-separated decimal pieces; missing pieces count
 * as 0. `is_newer` is true only when both versions parse and the published one compares greater.
 */
#include "update/version.h"

#include <charconv>

#include "core/build_config.h"

namespace update {
namespace {

// The code point at the front of valid UTF-8 and its length in bytes.
std::pair<char32_t, std::size_t> front_code_point(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut short yields U+FFFD and takes the rest of the text; that is not white space,
    // so trimming stops there.
    if (length > text.size()) return {U'\uFFFD', text.size()};
    char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // Example: E3 80 80 starts from 0x03, then (0x03<<6)|0 = 0xC0, then (0xC0<<6)|0 = 0x3000, the
    // ideographic space.
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
    return {value, length};
}

// Unicode's White_Space characters.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The last code point's start: the first byte that is not a continuation byte, from the end.
std::size_t last_code_point_start(std::string_view text) {
    // Callers pass only non-empty text.
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        auto [c, length] = front_code_point(text);
        if (!is_white_space(c)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        std::size_t start = last_code_point_start(text);
        if (!is_white_space(front_code_point(text.substr(start)).first)) break;
        text = text.substr(0, start);
    }
    return text;
}

std::optional<std::uint32_t> number(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    for (char c : piece) {
        // Only ASCII digits pass, so signs and spaces are refused.
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // `from_chars` refuses values above 4,294,967,295.
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view running_version() { return build::VERSION; }

std::optional<Triple> parts(std::string_view version) {
    std::string_view rest = trim_white_space(version);
    // With no '-' or '+', `find_first_of` returns npos and the whole text is kept. "1.2.3-beta"
    // becomes "1.2.3".
    rest = rest.substr(0, rest.find_first_of("-+"));
    std::uint32_t numbers[3] = {0, 0, 0};
    // "1.2" gives {1, 2, 0}. An empty piece, as in "1..2" or "1.2.", fails.
    for (std::size_t index = 0;; ++index) {
        if (index == 3) return std::nullopt;  // a fourth piece
        std::size_t dot = rest.find('.');
        auto value = number(rest.substr(0, dot));
        if (!value) return std::nullopt;
        numbers[index] = *value;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return Triple{numbers[0], numbers[1], numbers[2]};
}

bool is_newer(std::string_view published, std::string_view running) {
    auto theirs = parts(published);
    auto ours = parts(running);
    // Text that does not parse on either side is never newer.
    return theirs && ours && *theirs > *ours;
}

}  // namespace update
