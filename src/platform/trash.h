#pragma once
// The file manager's own move to the Trash, for when Finder cannot do it: the item lands in
// the Trash without Finder's "Put Back".
#include <expected>
#include <string>
#include <string_view>

namespace platform {

// Moves the item itself (a symbolic link as the link; its parent folder is resolved) into
// the home folder's .Trash, which must be a real folder and is created when missing. A name
// already taken there is never replaced: the item gets "name 2.ext", "name 3.ext"...
// Answers the item's new path, or a sentence that names what failed and why.
std::expected<std::string, std::string> move_to_trash(std::string_view path);

}  // namespace platform
