#pragma once
// Strict decoding of JSON values into native types, with serde-style reasons such as
// "invalid type: floating point `3.5`, expected i32". Nothing is converted on the way:
// a number is never read from a string, a fraction never rounded.
#include <cstdint>
#include <expected>
#include <string>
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

}  // namespace decode
