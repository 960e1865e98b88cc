// Mount crossings refused by the kernel itself where it can: openat2 with RESOLVE_NO_XDEV
// fails on every mount point, bind mounts included, in the same lookup. Where openat2 is
// missing (an old kernel, or a filter that hides it) the folder is opened and its statx
// mount id compared. The mount table is /proc/self/mountinfo.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/files.h"
#include "core/paths.h"
#include "platform/mounts.h"

namespace platform {
namespace {

std::atomic<bool> without_openat2{false};

int open_and_compare(int parent, const char* name, int flags, const FileSystem& within) {
    files::Fd fd(::openat(parent, name, flags));
    if (!fd.valid()) return -1;
    const FileSystem found = file_system_of(fd.get());
    const bool same = within.mount != 0 && found.mount != 0 ? found.mount == within.mount
                                                             : found.device == within.device;
    if (same) return fd.release();
    fd.close();
    errno = EXDEV;
    return -1;
}

bool is_octal(char c, char highest = '7') { return c >= '0' && c <= highest; }

// A mount point as mountinfo writes it: space, tab, newline and backslash as three octal
// digits after a backslash.
std::string unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1], '3') && is_octal(field[i + 2]) &&
            is_octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The fifth field of one mountinfo line: the mount point.
std::string_view mount_point_field(std::string_view line) {
    for (int skipped = 0; skipped < 4; ++skipped) {
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return {};
        line.remove_prefix(space + 1);
    }
    return line.substr(0, line.find(' '));
}

}  // namespace

FileSystem file_system_of(int fd) {
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0) return {};
    FileSystem out;
    if (status.stx_mask & STATX_MNT_ID) out.mount = status.stx_mnt_id;
    out.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    return out;
}

int open_within(int parent, const char* name, int flags, const FileSystem& within) {
    if (!without_openat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_NO_XDEV;
        long fd = ::syscall(SYS_openat2, parent, name, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != ENOSYS && errno != EPERM) return -1;
        // A filter may answer EPERM for a call it does not know: when the plain open then
        // works, openat2 is not to be had here.
        const int refused = errno;
        int opened = open_and_compare(parent, name, flags, within);
        if (opened >= 0 || refused == ENOSYS) without_openat2.store(true, std::memory_order_relaxed);
        return opened;
    }
    return open_and_compare(parent, name, flags, within);
}

// GNU's rm tells file systems apart by device number, so a bind mount of the same disk is not
// one to it: the mount checks before the act are what stop those.
std::string_view rm_one_file_system() { return "--one-file-system"; }

std::expected<std::vector<std::string>, int> mounts_at_or_below(std::string_view folder) {
    errno = 0;
    auto table = files::read_regular("/proc/self/mountinfo");
    if (!table) return std::unexpected(errno != 0 ? errno : EIO);
    std::vector<std::string> found;
    std::string_view rest = *table;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::string point = unescaped(mount_point_field(line));
        if (!point.empty() && paths::contains(folder, point)) found.push_back(std::move(point));
    }
    return found;
}

}  // namespace platform
