#pragma once
// The JSON value every record crosses to the front end in: keys stay in their declared order.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace json {

// Compact text for the wire and the history log. Invalid UTF-8 is replaced, never thrown on.
std::string dump(const Json& value);

// Pretty text with the given indentation, same replacement rule.
std::string dump_pretty(const Json& value, int indent);

// How serde-style decoding errors describe an unexpected value: `integer `5``, `string "5"`.
std::string describe(const Json& value);

}  // namespace json
