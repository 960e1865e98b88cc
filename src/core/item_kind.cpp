/*
 * Maps Kind to and from its JSON text "entry" or "contents"; decoding refuses a non-string with
 * the string decoder's reason and any other string as an unknown variant.
 */
#include "core/item_kind.h"

#include <fmt/format.h>

namespace items {

std::string_view kind_text(Kind kind) { return kind == Kind::contents ? "contents" : "entry"; }

void to_json(Json& out, Kind kind) { out = kind_text(kind); }

decode::Result<Kind> from_json(const Json& value, decode::Into<Kind>) {
    auto text = decode::text(value);
    if (!text) return std::unexpected(std::move(text.error()));
    if (*text == "entry") return Kind::entry;
    if (*text == "contents") return Kind::contents;
    return std::unexpected(fmt::format("unknown variant `{}`, expected `entry` or `contents`", *text));
}

}  // namespace items
