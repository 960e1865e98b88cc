#pragma once
// Strict decoding of JSON values into native types, with serde-style reasons such as
// "invalid type: floating point `3.5`, expected i32". Nothing is converted on the way:
// a number is never read from a string, a fraction never rounded.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace decode {

template <typename T>
using Result = std::expected<T, std::string>;

Result<std::string> text(const Json& value);
Result<bool> boolean(const Json& value);
Result<std::int32_t> i32(const Json& value);
Result<std::uint32_t> u32(const Json& value);
Result<std::uint64_t> u64(const Json& value);
Result<std::vector<std::string>> texts(const Json& value);

// The reason for a value of the wrong kind: "invalid type: {value}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

// For readers that know a type only as a template argument (the command table's arguments):
// `as<T>(value)` calls `from_json(value, Into<T>{})`, found by argument lookup, and
// `kind_name(Into<T>{})` is the type's name in the wire contract. The plain types are here;
// a record declares both beside its own decoder, and a list decodes element by element.
template <typename T>
struct Into {};

inline Result<std::string> from_json(const Json& value, Into<std::string>) { return text(value); }
inline Result<bool> from_json(const Json& value, Into<bool>) { return boolean(value); }
inline Result<std::int32_t> from_json(const Json& value, Into<std::int32_t>) { return i32(value); }
inline Result<std::uint32_t> from_json(const Json& value, Into<std::uint32_t>) { return u32(value); }
inline Result<std::uint64_t> from_json(const Json& value, Into<std::uint64_t>) { return u64(value); }

template <typename T>
Result<std::vector<T>> from_json(const Json& value, Into<std::vector<T>>) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto one = from_json(element, Into<T>{});
        if (!one) return std::unexpected(std::move(one.error()));
        out.push_back(std::move(*one));
    }
    return out;
}

template <typename T>
Result<T> as(const Json& value) {
    return from_json(value, Into<T>{});
}

constexpr std::string_view kind_name(Into<std::string>) { return "text"; }
constexpr std::string_view kind_name(Into<bool>) { return "bool"; }
constexpr std::string_view kind_name(Into<std::int32_t>) { return "i32"; }
constexpr std::string_view kind_name(Into<std::uint32_t>) { return "u32"; }
constexpr std::string_view kind_name(Into<std::uint64_t>) { return "u64"; }

}  // namespace decode
