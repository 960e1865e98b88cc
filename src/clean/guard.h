#pragma once
// How the rules read a path: applied to where the path really is as well as to what it says,
// the stricter answer winning.
#include <string>

#include "clean/location.h"
#include "safety/tiers.h"

namespace clean::guard {

// The stricter answers over the path's text, its real location and what it is: a folder that
// is a protected place, or holds one, under whatever name it is asked for, holds protected
// data.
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

// The entry with this status (its own, or what a link leads to) is a folder that is one of
// the job's protected places as they really are now, or holds one.
bool is_or_holds_place(const Ground& ground, const struct stat& status);

// The sentence for a file path that has no location: not there, not a removable path, or
// not reached link-free.
std::string unreached(const Target& target);

}  // namespace clean::guard
