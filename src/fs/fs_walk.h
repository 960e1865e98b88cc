#pragma once
// A walk down a folder tree on open folder descriptors: iterative, never following a link
// below its root, and holding a bounded number of descriptors however deep the tree is.
// Sizing and removal both walk through here.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/folder_reader.h"

namespace scan::fs_walk {

// Opening a folder to walk: never through a link.
inline constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// What the walk tells its user. Every name is one component, NUL-terminated, valid only for
// the call. Each folder's entries are all listed (`file` for every entry that is not a
// folder, then `listed`) before any of its subfolders is walked. Answering false stops the
// walk at once.
class Visitor {
public:
    virtual ~Visitor() = default;
    // An entry that is not a folder, in the folder open at `folder`. `type` is regular,
    // other, or unknown (its status could not be read); `status` is the entry's own status
    // when the walk already took it, else null.
    virtual bool file(int folder, std::string_view name, platform::EntryType type, const struct stat* status) = 0;
    // Every entry of the folder open at `folder` has been listed.
    virtual bool listed(int /*folder*/) { return true; }
    // A subfolder could not be opened as a folder; `error` is the system's error number
    // (ELOOP or ENOTDIR when it is no longer a folder).
    virtual bool unopenable(int /*parent*/, std::string_view /*name*/, int /*error*/) { return true; }
    // A subfolder and everything below it have been walked; `parent` is open.
    virtual bool left(int /*parent*/, std::string_view /*name*/) { return true; }
    // Part of the tree can no longer be reached where it was (a folder on the way was moved
    // while the walk had it closed); the walk goes on with what it still reaches.
    virtual bool lost() { return true; }
};

// Walks the folder open at `root_fd` (taken over: closed by the walk). The root is
// `root_name` relative to the folder open at `base` (or AT_FDCWD with a path), through
// which the walk reaches it again after it had to close it. Answers false when the visitor
// stopped the walk.
bool walk(int base, std::string root_name, int root_fd, Visitor& visitor);

}  // namespace scan::fs_walk
