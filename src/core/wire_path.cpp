/*
 * Converts path bytes to and from the percent-escaped wire text, and to and from JSON through the
 * decode framework. encode leaves valid UTF-8 sequences other than '%' as they are and escapes
 * every other byte, while decode undoes each escape, so decode(encode(b)) gives back b for any
 * bytes.
 */
#include "core/wire_path.h"

#include <fmt/format.h>

#include "core/text.h"

namespace wire {
namespace {

constexpr std::string_view HEX = "0123456789ABCDEF";

// Lower-case digits are accepted as well, though escape writes only upper-case ones.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void escape(std::string& out, unsigned char byte) {
    out += '%';
    out += HEX[byte >> 4];
    out += HEX[byte & 0x0F];
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = text::utf8_sequence_at(bytes, at);
        if (length == 0 || bytes[at] == '%') {
            // A byte of a broken sequence is never the start of a valid one that follows,
            // so escaping one byte at a time escapes exactly the bytes outside valid ones.
            escape(out, static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Any other byte, even one outside valid UTF-8, is copied as it stands.
        if (text[at] != '%') {
            out += text[at];
            continue;
        }
        // The two hex digits must sit at at + 1 and at + 2, so a '%' among the last two
        // characters, as in "a%2", reads as nothing.
        if (at + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[at + 1]);
        const int low = hex_value(text[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return out;
}

std::vector<std::string> encode_all(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& path : paths) out.push_back(encode(path));
    return out;
}

decode::Result<std::string> path_bytes(const Json& value) {
    auto text = decode::text(value);
    // A value that is not text keeps decode::text's own reason; only a malformed escape is
    // reported here, as an invalid path.
    if (!text) return std::unexpected(std::move(text.error()));
    auto bytes = decode(*text);
    if (!bytes) return std::unexpected(fmt::format("invalid value: {}, expected a path", json::describe(value)));
    return std::move(*bytes);
}

void to_json(Json& out, const Path& path) { out = encode(path.bytes); }

decode::Result<Path> from_json(const Json& value, decode::Into<Path>) {
    auto bytes = path_bytes(value);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return Path{std::move(*bytes)};
}

// Taking the vector by value lets a caller move its arguments in, and each path's bytes are then
// moved out rather than copied.
std::vector<std::string> bytes_of(std::vector<Path> paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (auto& path : paths) out.push_back(std::move(path.bytes));
    return out;
}

}  // namespace wire
