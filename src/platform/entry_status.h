#pragma once
// An entry's own status together with whether the system holds it locked against removal,
// read in one call where the system allows.
#include <sys/stat.h>

namespace platform {

struct EntryStatus {
    struct stat st {};
    // Locked: on Linux the immutable or append-only attribute, on macOS the user's or the
    // system's immutable or append-only flag. A locked file cannot be unlinked, and nothing can
    // be unlinked from a locked folder, whoever asks.
    bool locked = false;
};

// The status of the entry `name` (one component) of the folder open at `folder`, never
// following a link, or of the path `name` from AT_FDCWD; with `follow`, a link at the end is
// followed. False, with errno set, when it cannot be read.
bool status_at(int folder, const char* name, EntryStatus& out, bool follow = false);

// The status of what the descriptor `fd` is open at.
bool status_of(int fd, EntryStatus& out);

}  // namespace platform
