// statx gives the file attributes beside the status at the cost of one status call.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>

#include "platform/entry_status.h"

namespace platform {
namespace {

// Only the fields copied into the stat record below are asked for. Times and the block size stay
// zero.
constexpr unsigned WANTED = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO | STATX_SIZE |
                            STATX_BLOCKS;
constexpr std::uint64_t LOCKS = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

bool read(int folder, const char* name, int flags, EntryStatus& out) {
    struct statx x {};
    // AT_NO_AUTOMOUNT keeps a status call on an automount point from triggering the mount.
    if (::statx(folder, name, flags | AT_NO_AUTOMOUNT, WANTED, &x) != 0) return false;
    struct stat& st = out.st;
    // Cleared first, so fields that statx does not fill stay zero rather than keeping a previous
    // entry's values.
    st = {};
    st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    st.st_ino = x.stx_ino;
    st.st_mode = x.stx_mode;
    st.st_nlink = x.stx_nlink;
    st.st_uid = x.stx_uid;
    st.st_gid = x.stx_gid;
    st.st_size = static_cast<off_t>(x.stx_size);
    st.st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
    // An attribute counts only where stx_attributes_mask says the file system reports it.
    out.locked = (x.stx_attributes & x.stx_attributes_mask & LOCKS) != 0;
    return true;
}

}  // namespace

bool status_at(int folder, const char* name, EntryStatus& out, bool follow) {
    return read(folder, name, follow ? 0 : AT_SYMLINK_NOFOLLOW, out);
}

// An empty name with AT_EMPTY_PATH reads the descriptor itself, which may be any kind of file.
bool status_of(int fd, EntryStatus& out) { return read(fd, "", AT_EMPTY_PATH, out); }

}  // namespace platform
