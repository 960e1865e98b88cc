#pragma once
// The checks every removal and move makes before it touches anything: the path's text must
// be usable, and the rules are applied to where the path really leads as well as to what it
// says, the stricter answer winning.
#include <optional>
#include <string>
#include <string_view>

#include "clean/removal.h"
#include "safety/tiers.h"

namespace clean::guard {

// A path seen three ways.
struct Located {
    std::string canonical;  // an absolute path's components joined again: no doubled or
                            // trailing "/", no "."; any other text unchanged
    std::string resolved;   // the parent folder's real location joined with the last component
                            // (the canonical text when the parent cannot be resolved)
    std::optional<std::string> target;  // where it finally leads when it is a symbolic link
};
Located locate(std::string_view path);

// The components joined with single separators.
std::string canonical(std::string_view path);

// The rules of the same job for the home folder's real location (and the whitelist's), when
// that differs from its text; nothing otherwise.
std::optional<safety::tiers::Tiers> real_tiers(const safety::tiers::Tiers& tiers);

// The stricter answers over every way of seeing the path.
struct Judged {
    safety::tiers::Tier tier;
    bool holds_protected;
    bool leads_to_protected;  // it is a link whose final target holds protected data
    bool system_locked;
    bool in_trash_any;  // some view lies inside the Trash
    bool in_trash_all;  // every view does
};
Judged judge(const safety::tiers::Tiers& tiers, std::string_view path);
Judged judge(const safety::tiers::Tiers& tiers, const Located& where);

// "Refused: ..." for a path with a NUL byte or one that is not absolute; pseudo-paths pass.
removal::Removed usable(std::string_view path);

// `usable`, then "Refused: {} is protected" when the path holds protected data. A path with a
// ".." component is left to the route's own rules, which all refuse it.
removal::Removed check(const safety::tiers::Tiers& tiers, std::string_view path);

// `check` for a path the user picked by hand, who may take a link for what it shows: a link
// that leads to protected data is refused too, although only the link would go.
removal::Removed check_picked(const safety::tiers::Tiers& tiers, std::string_view path);

// The home folder's .Trash is a folder, not a link to one.
bool trash_is_real_folder(const safety::tiers::Tiers& tiers);

}  // namespace clean::guard
