/*
 * Decides, for each entry of a tree, whether the effective user's own removal would take it, and
 * tallies what would stay. current_user reads the uid and groups once. rights_in turns a folder's
 * status into FolderRights, and fate_of applies those rights, with the sticky rule, to each
 * entry's status. why_it_stays and other_owner sort what stays and name its owner. Stays and
 * Measured gather the results with saturating sums, and their += merges partial tallies.
 */
#include "fs/removable.h"

#include <unistd.h>

#include <algorithm>

#include "core/numbers.h"

namespace fs::removable {

User current_user() {
    User user;
    user.uid = ::geteuid();
    user.groups.push_back(::getegid());
    // A zero count only asks how many supplementary groups there are; the second call fills them,
    // and only as many as it actually read are kept, so a list that shrank between the calls
    // leaves no unset ids.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        const int read = ::getgroups(count, more.data());
        if (read > 0) user.groups.insert(user.groups.end(), more.begin(), more.begin() + read);
    }
    return user;
}

namespace {

// Write and search, by the mode bits of the class the user falls in.
bool may_write_and_search(const User& user, const struct stat& folder) {
    const mode_t mode = folder.st_mode;
    // Only one class is checked, in owner, group, others order, so an owner lacking write or
    // search is refused even where the group or other bits would allow it.
    if (user.uid == folder.st_uid) return (mode & S_IWUSR) && (mode & S_IXUSR);
    if (std::find(user.groups.begin(), user.groups.end(), folder.st_gid) != user.groups.end())
        return (mode & S_IWGRP) && (mode & S_IXGRP);
    return (mode & S_IWOTH) && (mode & S_IXOTH);
}

}  // namespace

FolderRights rights_in(const User& user, const platform::EntryStatus& folder) {
    FolderRights rights;
    rights.owner = folder.st.st_uid;
    rights.sticky = (folder.st.st_mode & S_ISVTX) != 0;
    // Root skips the mode check but not the lock: entries of a locked folder go for nobody.
    rights.may_remove = !folder.locked && (user.uid == 0 || may_write_and_search(user, folder.st));
    return rights;
}

Fate why_it_stays(const User& user, const FolderRights& folder, uid_t entry_owner) {
    // Example: user 501 removing an entry of their own in a folder owned by 0 gets foreign; only
    // when both the entry and its folder are the user's is the reason a lock.
    return entry_owner != user.uid || folder.owner != user.uid ? Fate::foreign : Fate::locked;
}

uid_t other_owner(const User& user, const FolderRights& folder, uid_t entry_owner) {
    return entry_owner != user.uid ? entry_owner : folder.owner;
}

Fate fate_of(const User& user, const FolderRights& folder, const platform::EntryStatus& entry) {
    const uid_t owner = entry.st.st_uid;
    // With the sticky bit set, only root, the entry's owner or the folder's owner pass; without it
    // every entry passes.
    const bool unstuck = !folder.sticky || user.uid == 0 || owner == user.uid || folder.owner == user.uid;
    if (folder.may_remove && unstuck && !entry.locked) return Fate::goes;
    return why_it_stays(user, folder, owner);
}

std::uint64_t Stays::bytes() const { return numbers::saturating_sum(foreign_bytes, locked_bytes); }

void Stays::add(Fate why, std::uint64_t bytes, uid_t by) {
    if (why == Fate::foreign) {
        foreign_bytes = numbers::saturating_sum(foreign_bytes, bytes);
        ++foreign;
        // Keeps the lowest other owner id met, so the owner shown does not depend on listing
        // order.
        if (!owner || by < *owner) owner = static_cast<std::uint32_t>(by);
    } else if (why == Fate::locked) {
        locked_bytes = numbers::saturating_sum(locked_bytes, bytes);
        ++locked;
    }
}

Stays& operator+=(Stays& into, const Stays& more) {
    into.foreign_bytes = numbers::saturating_sum(into.foreign_bytes, more.foreign_bytes);
    into.locked_bytes = numbers::saturating_sum(into.locked_bytes, more.locked_bytes);
    into.foreign = numbers::saturating_sum(into.foreign, more.foreign);
    into.locked = numbers::saturating_sum(into.locked, more.locked);
    // Taking the lower id here too makes the merged owner independent of the order in which
    // partial tallies are added.
    if (more.owner && (!into.owner || *more.owner < *into.owner)) into.owner = more.owner;
    return into;
}

Measured& operator+=(Measured& into, const Measured& more) {
    into.bytes = numbers::saturating_sum(into.bytes, more.bytes);
    into.stays += more.stays;
    return into;
}

}  // namespace fs::removable
