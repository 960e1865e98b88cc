#pragma once
// How the rules read a path: applied to where the path really is as well as to what it says,
// the stricter answer winning, with the protected places the job found at its start.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "clean/location.h"
#include "safety/tiers.h"

namespace clean::guard {

// The stricter answers over the path's text, its real location and what it is: a folder that
// is a protected place, or holds one, under whatever name it is asked for, holds protected
// data; a path inside a place, under whatever name, lies in protected data. The Trash is the
// Trash under every name too: where a mount shows it, whole or in part, and by what it is.
struct Judged {
    safety::tiers::Tier tier;
    bool holds_protected;
    bool leads_to_protected;  // it is a link whose final target holds protected data
    bool lies_in_protected;   // it lies inside a protected place (a protected folder itself included)
    bool system_locked;
    bool macos;         // under one of macOS's own folders, by its text or where it really is
    bool trash_folder;  // the Trash folder itself, by its text, where it really is or what it is
    bool holds_trash;   // a folder that holds the Trash folder or a folder of it, found so
    bool in_trash_any;  // the text, the real location or the folder it lies in is inside the Trash
    bool in_trash_all;  // both the text and the real location are
    bool rebuilds;      // both the text and the real location are something an app recreates
};
Judged judge(const Ground& ground, const Target& target);

// The entry with this status (its own, or what a link leads to) is a folder that is one of
// the job's protected places, or holds one.
bool is_or_holds_place(const Ground& ground, const struct stat& status);

// The sentence for a file path that has no location: not there, not a removable path, or
// not reached link-free.
std::string unreached(const Target& target);

// The same questions asked of every entry of one folder, as a listing shows them: what the
// folder's own place decides is worked out once for the folder (Tiers::answers_inside), so an
// entry costs its name, and a look at its identity only where the folder holds a place.
struct Listing {
    std::string folder;                        // as the caller gave it
    safety::tiers::Tiers::EntryAnswers shown;  // for entries named below `folder`
    std::optional<std::string> real_folder;    // where it really is, written as the rules write paths, when that reads otherwise
    safety::tiers::Tiers::EntryAnswers real;   // for entries named below `real_folder`
    std::string actual;                        // where it really is, from the root; empty when it cannot be followed
    bool holds_place = false;                  // the folder is or holds a place: its folders are compared by identity
    bool holds_trash = false;                  // the Trash folder, or a folder holding it, may be one of its entries
    bool holds_trash_by_identity = false;      // the folder holds the Trash, by what it is: its folders are compared
    std::optional<std::set<std::string, std::less<>>> mounted;  // entries at or inside which a disk is mounted; none when the mount table cannot be read
};
Listing listing_of(const Ground& ground, std::string_view folder);

// One entry of the listing, as `judge` would read it picked by hand (its tier aside).
Judged judge_entry(const Ground& ground, const Listing& listing, std::string_view name, bool folder, bool link);
// Another disk is mounted at the entry or inside it, or (for a folder) nothing tells.
bool holds_disk(const Listing& listing, std::string_view name, bool folder, bool link);

}  // namespace clean::guard
