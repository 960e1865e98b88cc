#pragma once
// The judgement every removal and move makes before it touches anything: the path's text
// must be usable, and the rules are applied to where the path really is as well as to what
// it says, the stricter answer winning. What has no location is never acted on.
#include <string>
#include <string_view>

#include "clean/location.h"
#include "safety/tiers.h"

namespace clean::guard {

// The stricter answers over the path's text and its real location.
struct Judged {
    safety::tiers::Tier tier;
    bool holds_protected;
    bool leads_to_protected;  // it is a link whose final target holds protected data
    bool system_locked;
    bool in_trash_any;  // the text or the real location lies inside the Trash
    bool in_trash_all;  // both do
    bool rebuilds;      // both the text and the real location are something an app recreates
};
Judged judge(const Ground& ground, const Target& target);

// "Refused: ..." for a path with a NUL byte or one that is not absolute; pseudo-paths pass.
Done usable(std::string_view path);

// `usable`, then "Refused: {} is protected" when the path holds protected data. A path with a
// ".." component is left to the route's own rules, which all refuse it.
Done check(const Ground& ground, const Target& target);

// `check` for a path the user picked by hand, who may take a link for what it shows: a link
// that leads to protected data is refused too, although only the link would go.
Done check_picked(const Ground& ground, const Target& target);

// The sentence for a file path that has no location: not there, not a removable path, or
// not reached link-free.
std::string unreached(const Target& target);

// The location to act on, or the refusal: none could be found, or (where `link_free`) the
// path reaches it through a link.
std::expected<const Location*, std::string> acting_on(const Target& target, bool link_free);

// The home folder's .Trash is a folder, not a link to one.
bool trash_is_real_folder(const Ground& ground);

}  // namespace clean::guard
