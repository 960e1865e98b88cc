/*
 * Checks and repairs UTF-8, lower-cases text, and splits it into words and lines. valid_sequence
 * is the one UTF-8 check behind lossy, is_utf8 and utf8_sequence_at, and so behind lower_ascii
 * too. lower_case instead decodes with next_code_point, maps through lower_letter and re-encodes
 * with append_utf8. The word and line functions return views into their argument.
 */
#include "core/text.h"

namespace text {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at `at`, or 0 when it is invalid there.
// When invalid, `skip` receives how many bytes form the maximal invalid prefix.
std::size_t valid_sequence(std::string_view s, std::size_t at, std::size_t& skip) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    skip = 1;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    // The lead byte fixes the length and the allowed range of the second byte only. E0 and F0
    // raise the low bound to refuse overlong forms, ED lowers the high bound to refuse surrogates,
    // and F4 lowers it to stay at or below U+10FFFF. Leads C0, C1, F5 and up, and stray
    // continuation bytes, return 0 with skip 1.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) { length = 3; low = 0xA0; }
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) { length = 3; high = 0x9F; }
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) { length = 4; low = 0x90; }
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) { length = 4; high = 0x8F; }
    else return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size()) return 0;
        unsigned char next = byte(at + i);
        unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (next < lo || next > hi) return 0;
        // skip grows with each accepted continuation byte, so a sequence cut short, such as E2 82
        // at the end, counts as one invalid part of two bytes.
        skip = i + 1;
    }
    return length;
}

char32_t lower_letter(char32_t c) {
    // In these blocks capital and small letters alternate. Where capitals sit at even code points
    // the small letter is the next one, so 0x100 gives 0x101; a small letter has the other parity
    // and comes back unchanged.
    auto pair_even_upper = [](char32_t x) { return (x & 1) == 0 ? x + 1 : x; };
    auto pair_odd_upper = [](char32_t x) { return (x & 1) == 1 ? x + 1 : x; };
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x12F) return pair_even_upper(c);
    if (c >= 0x132 && c <= 0x137) return pair_even_upper(c);
    if (c >= 0x139 && c <= 0x148) return pair_odd_upper(c);
    if (c >= 0x14A && c <= 0x177) return pair_even_upper(c);
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return pair_odd_upper(c);
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x460 && c <= 0x481) return pair_even_upper(c);
    if (c >= 0x48A && c <= 0x4BF) return pair_even_upper(c);
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return pair_odd_upper(c);
    if (c >= 0x4D0 && c <= 0x52F) return pair_even_upper(c);
    if (c >= 0x1E00 && c <= 0x1E95) return pair_even_upper(c);
    if (c == 0x1E9E) return 0xDF;
    if (c >= 0x1EA0 && c <= 0x1EFF) return pair_even_upper(c);
    if (c == 0x2126) return 0x3C9;
    if (c == 0x212A) return U'k';
    if (c == 0x212B) return 0xE5;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point at `at` of valid UTF-8, moving `at` past it.
char32_t next_code_point(std::string_view s, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > s.size()) length = s.size() - at;
    // 0x7F >> length keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3F);
    at += length;
    return c;
}

}  // namespace

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t skip = 1;
        // Skipping the whole maximal invalid prefix gives one replacement per invalid part, and
        // valid sequences are copied whole.
        std::size_t length = valid_sequence(bytes, at, skip);
        if (length == 0) {
            out += REPLACEMENT;
            at += skip;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at) {
    std::size_t skip = 1;
    return valid_sequence(bytes, at, skip);
}

bool is_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t skip = 1;
        std::size_t length = valid_sequence(bytes, at, skip);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string lower_ascii(std::string_view bytes) {
    // Going through lossy first makes the result valid UTF-8. Bytes of multi-byte sequences are
    // all 0x80 or above, so only ASCII letters change.
    std::string out = lossy(bytes);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string lower_case(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = next_code_point(utf8, at);
        if (c == 0x130) {
            out += "i\xCC\x87";
            continue;
        }
        append_utf8(out, lower_letter(c));
    }
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    text = skip_blanks(text);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view take_word(std::string_view& text) {
    text = skip_blanks(text);
    // The word ends at the next blank, which stays at the front of text. An all-blank or empty
    // text gives an empty word, which is what ends the loop in words.
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    for (auto word = take_word(text); !word.empty(); word = take_word(text)) result.push_back(word);
    return result;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A "\r" is removed only before "\n", so a last line without "\n" keeps its "\r".
        // "a\r\nb\n" gives "a" and "b", "\n" gives a single empty line, and an empty text gives
        // none.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace text
