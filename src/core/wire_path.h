#pragma once
// Paths on their way to and from the page: a lossless text form of a path's bytes, so a
// name that is not UTF-8 comes back as the very bytes it was found under. Every '%' byte
// becomes "%25" and every byte outside a valid UTF-8 sequence "%XX" (upper-case hex);
// everything else is copied, so a UTF-8 path without '%' is its own wire text, and the
// text splits on '/' exactly where the bytes do. What the user reads is the lossy text
// of the bytes (`text::lossy`), never the wire text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode.h"
#include "core/json.h"

namespace wire {

std::string encode(std::string_view bytes);

// The bytes a wire text stands for; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> decode(std::string_view text);

std::vector<std::string> encode_all(const std::vector<std::string>& paths);

// A path argument sent by the page, already decoded to its bytes.
struct Path {
    std::string bytes;

    bool operator==(const Path&) const = default;
};
void to_json(Json& out, const Path& path);

// The bytes a JSON string names in its wire form, or the reason it names none, worded as the
// other decoders word theirs.
decode::Result<std::string> path_bytes(const Json& value);

decode::Result<Path> from_json(const Json& value, decode::Into<Path>);
constexpr std::string_view kind_name(decode::Into<Path>) { return "path"; }

// The bytes of each decoded argument, in order.
std::vector<std::string> bytes_of(std::vector<Path> paths);

}  // namespace wire
