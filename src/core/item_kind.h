#pragma once
// What a found item or a clean request stands for: one entry, whatever its name, or what a
// folder holds. The kind travels as a field of its own, never read out of a path: a file may
// be named "*".
#include <string_view>

#include "core/decode.h"
#include "core/json.h"

namespace items {

enum class Kind {
    entry,     // exactly the one entry the path names
    contents,  // every entry of the folder the path names before its last "/*"
};

std::string_view kind_text(Kind kind);
void to_json(Json& out, Kind kind);
// "entry" or "contents"; any other value is refused.
decode::Result<Kind> from_json(const Json& value, decode::Into<Kind>);
constexpr std::string_view kind_name(decode::Into<Kind>) { return "text"; }

}  // namespace items
