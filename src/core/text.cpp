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
        skip = i + 1;
    }
    return length;
}

}  // namespace

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t skip = 1;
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
    std::string out = lossy(bytes);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace text
