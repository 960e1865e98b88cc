/*
 * Writes JSON text, replacing invalid UTF-8, and describes a value for serde-style error messages:
 * booleans and numbers with their value in backticks, strings as their quoted JSON text, and
 * containers by kind.
 */
#include "core/json.h"

#include <fmt/format.h>

namespace json {

std::string dump(const Json& value) {
    // An indent of -1 gives compact output with no newlines.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dump_pretty(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float: {
            double number = value.get<double>();
            std::string text = fmt::format("{}", number);
            // An integral float formats without a point, so 3.0 prints "3" and gets ".0" appended;
            // the 'n' in the set leaves "nan" and "inf" untouched.
            if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
            return fmt::format("floating point `{}`", text);
        }
        case Json::value_t::string: return fmt::format("string {}", dump(value));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

}  // namespace json
