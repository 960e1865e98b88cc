#pragma once
// The JSON value every record crosses to the front end in: keys stay in their declared order.
#include <nlohmann/json.hpp>

#include <exception>
#include <string_view>

#include "core/text.h"

using Json = nlohmann::ordered_json;

namespace json {

// Compact text for the wire and the history log. Invalid UTF-8 is replaced, never thrown on.
std::string dump(const Json& value);

// Pretty text with the given indentation, same replacement rule.
std::string dump_pretty(const Json& value, int indent);

// How serde-style decoding errors describe an unexpected value: `integer `5``, `string "5"`.
std::string describe(const Json& value);

// Feeds `text` to the SAX `reader` as strict JSON. False for a syntax error, for invalid UTF-8,
// and for what the parser would misread without a word: a NUL (taken for the end) and a
// byte-order mark (skipped).
template <class Reader>
bool parse_strict(std::string_view text, Reader& reader) {
    if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return false;
    if (!text::is_utf8(text)) return false;
    try {
        return Json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace json
