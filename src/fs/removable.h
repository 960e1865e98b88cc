#pragma once
// What a user's own removal of a tree could take and what it would leave: an entry goes when
// its folder lets the user remove entries (the user may write and search it, and, where the
// folder has the sticky bit, owns the entry or the folder), and neither the entry nor its
// folder is locked. Root may remove whatever is not locked. What stays is told apart as the
// removal tells it: another user's (the entry or its folder belongs to someone else), else
// locked.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/entry_status.h"

namespace fs::removable {

// Who removes: the process's effective user and groups, read once for a whole measurement.
struct User {
    uid_t uid = 0;
    std::vector<gid_t> groups;  // the effective group and the supplementary ones
};
User current_user();

// What the user may do inside one folder, worked out once from its own status.
struct FolderRights {
    bool may_remove = false;  // entries of it may go at all
    bool sticky = false;      // only the user's own, or all where the folder is the user's
    uid_t owner = 0;
};
FolderRights rights_in(const User& user, const platform::EntryStatus& folder);

enum class Fate : unsigned char { goes, foreign, locked };
// How the entry whose own status is `entry` fares in a folder with those rights.
Fate fate_of(const User& user, const FolderRights& folder, const platform::EntryStatus& entry);
// Why an entry that stays stays, from whom it and its folder belong to.
Fate why_it_stays(const User& user, const FolderRights& folder, uid_t entry_owner);
// The other owner an entry of another user's is told by: its own, or its folder's.
uid_t other_owner(const User& user, const FolderRights& folder, uid_t entry_owner);

// What of a tree stays: its regular files' allocated bytes and its entries other than folders,
// by why they stay, and the lowest id of another owner among them.
struct Stays {
    std::uint64_t foreign_bytes = 0, locked_bytes = 0;
    std::uint64_t foreign = 0, locked = 0;
    std::optional<std::uint32_t> owner;

    std::uint64_t bytes() const;
    bool any() const { return foreign > 0 || locked > 0; }
    // Counts one entry of `bytes` that stays for `why`, owned (when another user's) by `by`.
    void add(Fate why, std::uint64_t bytes, uid_t by);
    bool operator==(const Stays&) const = default;
};
Stays& operator+=(Stays& into, const Stays& more);

// A measured tree: its allocated bytes, as sizes count them, and what of them stays.
struct Measured {
    std::uint64_t bytes = 0;
    Stays stays;

    // The bytes the user's own removal would take.
    std::uint64_t goes() const { return bytes > stays.bytes() ? bytes - stays.bytes() : 0; }
    bool operator==(const Measured&) const = default;
};
Measured& operator+=(Measured& into, const Measured& more);

}  // namespace fs::removable
