#pragma once
// Permanent removal of what the policy cleared, checked on the disk once more right before it
// goes. Every answer is success or one sentence for the user.
#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clean/account.h"
#include "clean/location.h"
#include "clean/policy.h"

namespace clean::removal {

using Removed = Done;
using account::Account;

// Removes the cleared entry for good, relative to its held parent folder, once `confirm` finds
// it still the one judged: a folder with everything below it (links inside removed as links,
// never followed, working on open folder descriptors, never crossing into another file
// system: a folder holding a mount point is refused whole), anything else as itself. An entry
// that was not there when judged is "not there"; one that left since, "Already gone".
// Inside a folder the walk goes past what the user may not remove (another user's, locked)
// and removes the rest; it stops at a protected place, another disk or a folder that changed
// since it was judged, and at any other error. An entry the user may not open or remove
// stays with no stop, so whoever removes it among others goes on. Either way the account says
// what went and what stayed, a file's blocks counted only with its last name; `watch` is
// told what went while it goes.
Account remove(const Ground& ground, const Cleared& cleared, account::Watch* watch = nullptr);

// The refusal when another file system is mounted anywhere below the folder `actual` (a path
// from the root with no link on it, which the caller names `shown`), or on the folder itself
// unless only what lies below counts, as the mount table shows it now: removing it would
// reach into that disk. A mount table that cannot be read is a refusal too, as a move to the
// Trash or root's removal would carry or cross a disk it cannot see. A removal checks this
// before its first unlink; its walk also never enters a mount made after the check.
enum class Mounts { at_or_below, below };
Removed no_mount_inside(std::string_view shown, std::string_view actual, Mounts which = Mounts::at_or_below);

// Mount points from the root, written canonically, as one reading of the mount table found
// them; or the system's error number when it could not be read.
using MountPoints = std::expected<std::vector<std::string>, int>;

// The same refusal from mount points read before: what a job that read the table once, such
// as the judge of a scan's offers, tells of what the removal would then refuse.
Removed no_mount_in(const MountPoints& points, std::string_view shown, std::string_view actual,
                    Mounts which = Mounts::at_or_below);

// The mount points at the folder `actual` or below it as the table shows them now: what an act
// reads right before it starts.
MountPoints mount_points_now(std::string_view actual);
// The mount points `unmounted` compares the entry at `at` with, read now: only a folder needs
// them (a file's own file system tells whether it is a mount point), and a folder being
// emptied removes its files one by one.
MountPoints mount_points_for(const Location& at);

// The entry judged at `at` was there and carries no other disk with it, as `points` show the
// mounts (the table read by the act right before it starts, or once by a job whose offers ask
// what its acts would refuse): an entry that was not there is "Already gone"; a folder must
// hold no other disk, at itself or below (`no_mount_in`); anything else must not be a mount
// point itself, which its own file system tells. Every removal and move checks this first.
Removed unmounted(const MountPoints& points, const Location& at);

// What `remove` refuses before anything else: a clearance with no place, then `unmounted`.
Removed first_check(const MountPoints& points, const Cleared& cleared);
// What `delete_green` refuses before anything else: nothing of the container tool's prune,
// `first_check` of every other path.
Removed green_first_check(const MountPoints& points, const Cleared& cleared);

// The user's sentence for a failed removal with this system error number.
std::string explain_io(int error_number);

// Removes green junk cleared for it; the two container-tool pseudo-paths go to the container
// tool's prune.
Account delete_green(const Ground& ground, const Cleared& cleared, account::Watch* watch = nullptr);

// Runs the container tool's client with these three words.
Removed docker_prune(const std::array<std::string_view, 3>& words);

// Test-only: makes every unlink of an entry for which `hook` answers an error number fail
// with it, as a locked file would (an empty hook, or 0, lets it go).
namespace testing {
void set_refused(std::function<int(std::string_view name)> hook);
}

}  // namespace clean::removal
