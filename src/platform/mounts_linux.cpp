// Mount crossings refused by the kernel itself where it can: openat2 with RESOLVE_NO_XDEV
// fails on every mount point, bind mounts included, in the same lookup. Where openat2 is
// missing (an old kernel, or a filter that hides it) the folder is opened and its statx
// mount id compared. The mount table is /proc/self/mountinfo, which also says which folder of
// its file system each mount shows, so a bind-mounted folder is found where it really lies.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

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

// What one mountinfo line says of a mount: the file system's device ("major:minor"), the
// folder of that file system it shows (its root) and where.
struct Mount {
    std::string_view device;
    std::string root;
    std::string point;
};

std::optional<Mount> mount_of(std::string_view line) {
    std::string_view fields[5];
    for (auto& field : fields) {
        std::size_t space = line.find(' ');
        field = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (fields[4].empty()) return std::nullopt;
    return Mount{fields[2], unescaped(fields[3]), unescaped(fields[4])};
}

std::atomic<int> failing_reads{0};

// The mount table, or the system's error number.
std::expected<std::vector<Mount>, int> read_table(std::string& text) {
    if (int planned = failing_reads.load(std::memory_order_relaxed); planned != 0) return std::unexpected(planned);
    errno = 0;
    auto table = files::read_regular("/proc/self/mountinfo");
    if (!table) return std::unexpected(errno != 0 ? errno : EIO);
    text = std::move(*table);
    std::vector<Mount> mounts;
    for (std::string_view rest = text; !rest.empty();) {
        std::size_t end = rest.find('\n');
        if (auto mount = mount_of(rest.substr(0, end))) mounts.push_back(std::move(*mount));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return mounts;
}

std::string joined(std::string base, const std::vector<std::string_view>& parts) {
    for (auto part : parts) base = paths::join(base, part);
    return base;
}

// The mount `folder` lies on: the deepest mount point that contains it, the last mounted
// where several are stacked there.
const Mount* holder_of(const std::vector<Mount>& mounts, std::string_view folder) {
    const Mount* holder = nullptr;
    for (const auto& mount : mounts) {
        if (!paths::contains(mount.point, folder)) continue;
        if (!holder || paths::contains(holder->point, mount.point)) holder = &mount;
    }
    return holder;
}

bool same_entry(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Where else the mounts show `folder`: for each other mount of its file system whose root
// holds the folder, that mount's point and the rest of the way.
void add_shown_elsewhere(const std::vector<Mount>& mounts, const std::string& folder, std::vector<std::string>& out) {
    const Mount* holder = holder_of(mounts, folder);
    if (!holder) return;
    const std::string inside = joined(holder->root, *paths::below(holder->point, folder));
    for (const auto& mount : mounts) {
        if (&mount == holder || mount.device != holder->device) continue;
        auto below = paths::below(mount.root, inside);
        if (!below) continue;
        std::string shown = joined(mount.point, *below);
        // Another mount may cover the way there: only the same folder counts.
        if (!paths::equal(shown, folder) && same_entry(shown, folder) &&
            std::find(out.begin(), out.end(), shown) == out.end())
            out.push_back(std::move(shown));
    }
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
    std::string text;
    auto mounts = read_table(text);
    if (!mounts) return std::unexpected(mounts.error());
    std::vector<std::string> found;
    for (auto& mount : *mounts) {
        if (paths::contains(folder, mount.point)) found.push_back(std::move(mount.point));
    }
    return found;
}

std::vector<std::string> also_shown_at(const std::vector<std::string>& folders) {
    std::string text;
    auto mounts = read_table(text);
    std::vector<std::string> out;
    if (!mounts) return out;
    for (const auto& folder : folders) add_shown_elsewhere(*mounts, folder, out);
    return out;
}

namespace testing {
void fail_mount_table_reads(int error) { failing_reads.store(error, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace platform
