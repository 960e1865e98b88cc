// macOS keeps the locks among the file flags of the ordinary status.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/entry_status.h"

namespace platform {
namespace {

constexpr unsigned LOCKS = UF_IMMUTABLE | SF_IMMUTABLE | UF_APPEND | SF_APPEND;

void mark(EntryStatus& out) { out.locked = (out.st.st_flags & LOCKS) != 0; }

}  // namespace

bool status_at(int folder, const char* name, EntryStatus& out, bool follow) {
    if (::fstatat(folder, name, &out.st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
    mark(out);
    return true;
}

bool status_of(int fd, EntryStatus& out) {
    if (::fstat(fd, &out.st) != 0) return false;
    mark(out);
    return true;
}

}  // namespace platform
