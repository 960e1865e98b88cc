#pragma once
// The file manager's own move to the Trash, for when Finder cannot do it: the item lands in
// the Trash without Finder's "Put Back".
#include <expected>
#include <string>
#include <string_view>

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

// "Couldn't move {} to the Trash: {}".
std::string move_failure(std::string_view path, std::string_view why);

}  // namespace platform
