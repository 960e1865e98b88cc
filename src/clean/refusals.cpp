/*
 * Builds the sentences with which the clean code refuses or reports an item, each worded once so
 * every caller says the same thing. Each function returns a new std::string and keeps no state, so
 * any may be called at any time and in any order. A path is rendered through the file-local shown
 * helper, which turns the caller's bytes into text with text::lossy. A system error number is
 * rendered through fs::util::friendly.
 */
#include "clean/refusals.h"

#include <fmt/format.h>

#include "core/text.h"
#include "fs/util.h"

namespace clean::refusal {
namespace {

// A path's bytes as the sentence shows them.
std::string shown(Path path) { return text::lossy(path); }

}  // namespace

// The three sentences about a path's text carry no path, so none of the rejected text is shown;
// not_removable is the first to name it.
std::string nul_byte() { return "Refused: a path may not contain a NUL byte"; }
std::string not_absolute() { return "Refused: only absolute paths"; }
std::string dotdot() { return "Refused: a path may not contain '..'"; }
std::string not_removable(Path path) { return fmt::format("Refused: {} is not a removable path", shown(path)); }

std::string is_protected(Path path) { return fmt::format("Refused: {} is protected", shown(path)); }
std::string part_of_macos(Path path) {
    return fmt::format("Refused: {} is part of macOS and can't be removed", shown(path));
}
std::string not_green(Path path) { return fmt::format("Refused: {} is not green junk", shown(path)); }
// Unlike its neighbours, this sentence has no "Refused:" prefix and names no path.
std::string never_touched() { return "Protected. Quvel never touches this"; }

std::string in_trash_needs_confirmation(Path path) {
    return fmt::format("Refused: {} is in the Trash, which needs Empty Trash confirmation", shown(path));
}
std::string contents_in_trash(Path folder) {
    return fmt::format("Refused: what {} holds is in the Trash, which needs Empty Trash confirmation", shown(folder));
}
std::string already_in_trash(Path path) { return fmt::format("Refused: {} is already in the Trash", shown(path)); }
std::string not_in_trash(Path path) { return fmt::format("Refused: {} is not in the Trash", shown(path)); }
std::string not_top_level(Path path) {
    return fmt::format("Refused: {} is not a top-level item in the Trash", shown(path));
}
std::string trash_not_real() { return "Refused: the Trash is not a real folder on this Mac"; }
// The reason is text the caller has already written, placed after a colon as it stands; unreadable
// does the same after the path.
std::string trash_unreadable(std::string_view reason) { return fmt::format("Refused: cannot read the Trash: {}", reason); }
std::string unreadable(Path path, std::string_view reason) {
    return fmt::format("Refused: {}: {}", shown(path), reason);
}

std::string delete_unconfirmed() { return "Refused: deleting without the Trash requires explicit confirmation"; }
std::string empty_unconfirmed() { return "Refused: emptying the Trash requires explicit confirmation"; }

// An empty owner means the item is locked rather than another user's. An owner of 501 yields
// "Belongs to another user on this Mac (id 501)".
std::string left_to_others(std::optional<std::uint32_t> owner) {
    if (!owner) return "It is locked: Quvel leaves it";
    return fmt::format("Belongs to another user on this Mac (id {}): Quvel leaves it", *owner);
}
// Used where neither the owner nor a lock is known, so it names both possibilities in one
// sentence.
std::string not_the_users() { return "Belongs to another user or is locked: Quvel leaves it"; }
// The two adjacent literals join into one string: rather than refusing, it sends the user to
// Finder to empty the Trash.
std::string trash_blocked() {
    return "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your "
           "password: open the Trash in Finder and empty it there.";
}

// Has no "Refused:" prefix: the item is reported as missing, not refused.
std::string already_gone() { return "Already gone. Something else removed it first."; }
std::string no_app_caches(Path path) {
    return fmt::format("Nothing to remove: no cache folder of {} that may go was found", shown(path));
}
std::string not_app_cache(Path path) { return fmt::format("Refused: {} is not an app cache", shown(path)); }
std::string not_contents_pattern(Path path) {
    return fmt::format("Refused: {} is not a contents pattern", shown(path));
}
std::string not_snapshot(Path path) { return fmt::format("Refused: {} is not a snapshot", shown(path)); }
std::string not_snapshot_date(Path path) { return fmt::format("Refused: {} is not a snapshot date", shown(path)); }
// No "Refused:" prefix; the error number is turned into text by fs::util::friendly and follows the
// folder after a colon.
std::string unlistable(Path folder, int error) {
    return fmt::format("Couldn't read {}: {}", shown(folder), fs::util::friendly(error));
}

// Here the friendly error text goes in parentheses after the path.
std::string unresolved(Path path, int error) {
    return fmt::format("Refused: can't tell where {} really is ({})", shown(path), fs::util::friendly(error));
}
std::string through_link(Path path) { return fmt::format("Refused: {} is reached through a link", shown(path)); }
std::string changed(Path path) { return fmt::format("Refused: {} changed after it was checked", shown(path)); }
// Names two paths, the item first and then the mount point, each rendered through shown.
std::string holds_mount(Path path, Path mount) {
    return fmt::format("Refused: {} holds another disk mounted at {}", shown(path), shown(mount));
}
std::string is_mount_point(Path path) { return fmt::format("Refused: another disk is mounted at {}", shown(path)); }
std::string other_disk_than_trash(Path path) {
    return fmt::format("Refused: {} is on another disk than the Trash, so it can't be moved there", shown(path));
}
std::string mounts_unknown(Path path, int error) {
    return fmt::format("Refused: can't tell whether another disk is mounted inside {} ({})", shown(path),
                       fs::util::friendly(error));
}

// The kept copy is named first, then the copy that stays, in both this sentence and
// kept_copy_changed.
std::string kept_copy_gone(Path kept, Path staying) {
    return fmt::format("Refused: {}, the copy you keep, is no longer there, so {} stays. Tick every copy to remove "
                       "them all.",
                       shown(kept), shown(staying));
}
std::string kept_copy_changed(Path kept, Path staying) {
    return fmt::format("Refused: {}, the copy you keep, changed since the search, so {} stays. Search again to "
                       "compare them.",
                       shown(kept), shown(staying));
}

}  // namespace clean::refusal
