/*
 * Holds the non-template helpers of the field tables: widening a float by its shortest decimal,
 * the failure raised when a write-only table is read, and locate, which matches a table's keys to
 * values in an object, or by position in an array.
 */
#include "core/json_fields.h"

#include <fmt/format.h>

#include <charconv>

#include "core/fail.h"

namespace json::detail {

Json shortest(float value) {
    char buffer[64];
    // to_chars writes the shortest digits that read back as the float, so 13.1f gives "13.1";
    // parsing that as a double yields 13.1 rather than 13.100000381. When to_chars fails, a plain
    // widening is used instead.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return static_cast<double>(value);
    double widened = 0;
    std::from_chars(buffer, end, widened);
    return widened;
}

void unreadable(std::string_view record) {
    fail::programming_error(fmt::format("{} is only ever written, yet was read", record));
}

decode::Result<std::vector<const Json*>> locate(const Json& value, std::string_view name,
                                                const std::vector<std::string_view>& keys, Missing missing) {
    std::vector<const Json*> found(keys.size(), nullptr);
    if (value.is_object()) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto at = value.find(keys[i]);
            if (at != value.end()) found[i] = &*at;
            else if (missing == Missing::refused) return std::unexpected(fmt::format("missing field `{}`", keys[i]));
        }
        return found;
    }
    if (value.is_array()) {
        // refused needs the exact length, while defaulted accepts a shorter array and leaves the
        // places beyond it null.
        bool fits = missing == Missing::refused ? value.size() == keys.size() : value.size() <= keys.size();
        if (!fits)
            return std::unexpected(fmt::format("invalid length {}, expected struct {} with {} elements", value.size(),
                                               name, keys.size()));
        for (std::size_t i = 0; i < value.size(); ++i) found[i] = &value[i];
        return found;
    }
    return std::unexpected(decode::invalid_type(value, fmt::format("struct {}", name)));
}

}  // namespace json::detail
