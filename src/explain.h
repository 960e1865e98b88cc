#pragma once
// What a path is and what removing it would do, in three fixed sentences the front end shows
// beside the path. Decided from the path's text and its place relative to the home folder.
#include <string>
#include <string_view>

#include "core/json.h"
#include "safety/tiers.h"

namespace explain {

struct Explain {
    std::string what;
    std::string if_removed;
    std::string safety;  // "safe", "caution" or "locked"

    bool operator==(const Explain&) const = default;
};
void to_json(Json& out, const Explain& value);

Explain explain(const safety::tiers::Tiers& tiers, std::string_view path);

// The answer for a path no earlier rule matched; `text` is the path as text.
Explain fallback(const safety::tiers::Tiers& tiers, std::string_view path, std::string_view text);

// The command: the current user's rules applied to `path`.
Explain explain_path(std::string_view path);

}  // namespace explain
