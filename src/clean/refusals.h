#pragma once
// Every sentence with which the clean code refuses to touch something, each worded once.
// In each, the path is the one the caller gave, shown as text (invalid UTF-8 replaced).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace clean::refusal {

using Path = std::string_view;

// The path's text cannot be used.
std::string nul_byte();
std::string not_absolute();
std::string dotdot();
std::string not_removable(Path path);

// The rules.
std::string is_protected(Path path);
std::string part_of_macos(Path path);
std::string not_green(Path path);
std::string never_touched();

// The Trash.
std::string in_trash_needs_confirmation(Path path);
// A folder being emptied shows the Trash, or a folder inside it.
std::string contents_in_trash(Path folder);
std::string already_in_trash(Path path);
std::string not_in_trash(Path path);
std::string not_top_level(Path path);
std::string trash_not_real();
std::string trash_unreadable(std::string_view reason);
std::string unreadable(Path path, std::string_view reason);

// Confirmation.
std::string delete_unconfirmed();
std::string empty_unconfirmed();

// What the user may not remove. Each names the Trash only where the item lies in it.
// Nothing of it goes: part belongs to the user `owner`, or (without an owner) it is locked.
std::string left_to_others(std::optional<std::uint32_t> owner);
// A removal refused for who may remove it, neither owner nor lock known.
std::string not_the_users();
// The same of an item in the Trash, which Finder can empty with the password.
std::string trash_blocked();

// What a request names.
// Nothing is at the path (any more): whatever the route, the item is not counted.
std::string already_gone();
// The app-cache group has no cache folder on disk that may be removed.
std::string no_app_caches(Path path);
std::string not_app_cache(Path path);
std::string not_contents_pattern(Path path);
std::string not_snapshot(Path path);
std::string not_snapshot_date(Path path);
// The folder whose contents were asked for cannot be listed: `error` says why.
std::string unlistable(Path folder, int error);

// Where the path really is.
// It cannot be followed to where it really is, link-free: `error` says why.
std::string unresolved(Path path, int error);
// It reaches its place through a link, where the route acts only on places reached without one.
std::string through_link(Path path);
// What was judged is no longer there as it was judged.
std::string changed(Path path);
// Another disk is mounted at `mount`, at or below the path: removing it would reach into it.
std::string holds_mount(Path path, Path mount);
// The entry, not a folder, is itself a mount point (a file of another disk mounted over it):
// while mounted it can be neither removed nor moved.
std::string is_mount_point(Path path);
// It lies on another disk than the Trash, and a move to the Trash never copies across disks.
std::string other_disk_than_trash(Path path);
// The mount table cannot be read (`error` says why), so nothing tells whether another disk is
// mounted below the path.
std::string mounts_unknown(Path path, int error);

// The copy of a duplicate the user keeps (`kept`) is no longer there, so the copy asked for
// (`staying`) would be the last: it stays unless every copy is chosen.
std::string kept_copy_gone(Path kept, Path staying);
// The copy the user keeps is the same file but no longer the one the search compared.
std::string kept_copy_changed(Path kept, Path staying);

}  // namespace clean::refusal
