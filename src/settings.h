#pragma once
// The user's settings: one record, one file, read whole by each consumer and written whole.
#include <cstdint>
#include <string>
#include <vector>

#include "core/decode.h"
#include "core/json.h"

namespace settings {

struct Settings {
    std::string clean_method = "immediate";
    std::uint32_t auto_empty_days = 0;
    std::vector<std::string> whitelist;
    bool updates_auto = true;
    std::vector<std::string> unprotected;

    bool operator==(const Settings&) const = default;
};

void to_json(Json& out, const Settings& value);

// Reads a `Settings` from an object (known keys, missing ones at their defaults, unknown
// ones skipped) or from an array of up to five field values in declared order.
decode::Result<Settings> from_json(const Json& value);

}  // namespace settings
