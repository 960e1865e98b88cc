#pragma once
// The file manager's own move to the Trash, for when Finder cannot do it: the item lands in
// the Trash without Finder's "Put Back".
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mounts.h"

namespace platform {

// One entry to move: its name inside a folder held open, and the same place as a path from
// the root for a platform that can only be given a path.
struct TrashItem {
    int parent = -1;
    std::string_view name;
    std::string_view path;
};

// Moves the entry itself (a symbolic link as the link) into the home folder's .Trash, which
// must be a real folder and is created when missing. A name already taken there is never
// replaced: the item gets "name 2.ext", "name 3.ext"... Answers the item's new path, or a
// sentence that names what failed and why (`move_failure`).
std::expected<std::string, std::string> move_to_trash(const TrashItem& item);

// The file system the move takes items from, where a platform's Trash takes them from one
// alone: on Linux the mount the home folder's .Trash lies on (the home folder's, while there
// is no .Trash to make it in), since a move never copies across disks. Nothing where the Trash
// cannot be found (the move then says why), or where every disk has a Trash of its own.
std::optional<FileSystem> trash_file_system();

// "Couldn't move {} to the Trash: {}".
std::string move_failure(std::string_view path, std::string_view why);

}  // namespace platform
