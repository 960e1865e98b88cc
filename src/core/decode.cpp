/*
 * Decodes JSON values strictly into strings, booleans, bounded integers and lists of strings; each
 * failure carries a reason in the invalid_type form or, for an integer out of range, an "invalid
 * value" form. One template serves all three integer widths: it tells unsigned JSON numbers from
 * signed ones and checks them against T's bounds. It refuses everything else, floats included, as
 * a wrong type.
 */
#include "core/decode.h"

#include <fmt/format.h>

#include <limits>

namespace decode {
namespace {

template <typename T>
Result<T> integer(const Json& value, std::string_view expected) {
    // An unsigned JSON number is never negative, so only the upper bound is checked; 3000000000
    // for i32 exceeds 2147483647 and gives "invalid value: integer `3000000000`, expected i32".
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(number);
        return std::unexpected(fmt::format("invalid value: {}, expected {}", json::describe(value), expected));
    }
    // Only signed storage reaches this point, because unsigned values returned above; for an
    // unsigned T a negative number such as -1 fails the >= 0 test.
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if constexpr (std::numeric_limits<T>::is_signed) {
            if (number >= std::numeric_limits<T>::min() && number <= std::numeric_limits<T>::max())
                return static_cast<T>(number);
        } else {
            // The cast follows the non-negative check, so comparing with T's maximum stays an
            // unsigned comparison.
            if (number >= 0 && static_cast<std::uint64_t>(number) <= std::numeric_limits<T>::max())
                return static_cast<T>(number);
        }
        return std::unexpected(fmt::format("invalid value: {}, expected {}", json::describe(value), expected));
    }
    // Floats, strings and every other kind end here, e.g. "invalid type: floating point `3.5`,
    // expected i32".
    return std::unexpected(invalid_type(value, expected));
}

}  // namespace

std::string invalid_type(const Json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", json::describe(value), expected);
}

Result<std::string> text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::unexpected(invalid_type(value, "a string"));
}

Result<bool> boolean(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return std::unexpected(invalid_type(value, "a boolean"));
}

Result<std::int32_t> i32(const Json& value) { return integer<std::int32_t>(value, "i32"); }
Result<std::uint32_t> u32(const Json& value) { return integer<std::uint32_t>(value, "u32"); }
Result<std::uint64_t> u64(const Json& value) { return integer<std::uint64_t>(value, "u64"); }

Result<std::vector<std::string>> texts(const Json& value) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto one = text(element);
        // The first element that is not a string ends decoding, and its reason is returned without
        // the element's position.
        if (!one) return std::unexpected(one.error());
        out.push_back(std::move(*one));
    }
    return out;
}

}  // namespace decode
