#include "settings.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace settings {
namespace {

constexpr std::array<std::string_view, 5> FIELDS = {"clean_method", "auto_empty_days", "whitelist", "updates_auto",
                                                   "unprotected"};

// Decodes one field by its position in FIELDS.
std::expected<void, std::string> read_field(Settings& out, std::size_t field, const Json& value) {
    auto store = [](auto decoded, auto& target) -> std::expected<void, std::string> {
        if (!decoded) return std::unexpected(decoded.error());
        target = std::move(*decoded);
        return {};
    };
    switch (field) {
        case 0: return store(decode::text(value), out.clean_method);
        case 1: return store(decode::u32(value), out.auto_empty_days);
        case 2: return store(decode::texts(value), out.whitelist);
        case 3: return store(decode::boolean(value), out.updates_auto);
        default: return store(decode::texts(value), out.unprotected);
    }
}

}  // namespace

void to_json(Json& out, const Settings& value) {
    out = Json::object();
    out["clean_method"] = value.clean_method;
    out["auto_empty_days"] = value.auto_empty_days;
    out["whitelist"] = value.whitelist;
    out["updates_auto"] = value.updates_auto;
    out["unprotected"] = value.unprotected;
}

decode::Result<Settings> from_json(const Json& value) {
    Settings out;
    if (value.is_object()) {
        for (std::size_t field = 0; field < FIELDS.size(); ++field) {
            auto found = value.find(FIELDS[field]);
            if (found == value.end()) continue;
            if (auto read = read_field(out, field, *found); !read) return std::unexpected(read.error());
        }
        return out;
    }
    if (value.is_array()) {
        if (value.size() > FIELDS.size())
            return std::unexpected(
                fmt::format("invalid length {}, expected struct Settings with 5 elements", value.size()));
        for (std::size_t field = 0; field < value.size(); ++field) {
            if (auto read = read_field(out, field, value[field]); !read) return std::unexpected(read.error());
        }
        return out;
    }
    return std::unexpected(decode::invalid_type(value, "struct Settings"));
}

}  // namespace settings
