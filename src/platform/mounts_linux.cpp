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

// What one mountinfo line says of a mount: its id, the file system's device ("major:minor"),
// the folder of that file system it shows (its root) and where.
struct Mount {
    std::uint64_t id = 0;
    std::string_view device;
    std::string root;
    std::string point;
};

std::uint64_t number_of(std::string_view field) {
    std::uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<Mount> mount_of(std::string_view line) {
    std::string_view fields[5];
    for (auto& field : fields) {
        std::size_t space = line.find(' ');
        field = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (fields[4].empty()) return std::nullopt;
    return Mount{number_of(fields[0]), fields[2], unescaped(fields[3]), unescaped(fields[4])};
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

// The mount is the one seen at its point, not one covered since by another mount there or
// above it. Without mount ids it counts as seen.
bool seen_at_its_point(const Mount& mount) {
    struct statx status {};
    if (::statx(AT_FDCWD, mount.point.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0) return false;
    return (status.stx_mask & STATX_MNT_ID) == 0 || mount.id == 0 || status.stx_mnt_id == mount.id;
}

void add_once(std::vector<Shown>& out, std::size_t folder, std::string at, bool whole) {
    for (const auto& shown : out) {
        if (shown.folder == folder && shown.at == at) return;
    }
    out.push_back(Shown{folder, std::move(at), whole});
}

// Where else the mounts show `folders[index]`: for each other mount of its file system whose
// root holds the folder, that mount's point and the rest of the way; for each whose root lies
// inside it, that mount's point.
void add_shown_elsewhere(const std::vector<Mount>& mounts, const std::vector<std::string>& folders, std::size_t index,
                         std::vector<Shown>& out) {
    const std::string& folder = folders[index];
    const Mount* holder = holder_of(mounts, folder);
    if (!holder) return;
    const std::string inside = joined(holder->root, *paths::below(holder->point, folder));
    for (const auto& mount : mounts) {
        if (&mount == holder || mount.device != holder->device) continue;
        if (auto below = paths::below(mount.root, inside)) {
            std::string shown = joined(mount.point, *below);
            // Another mount may cover the way there: only the same folder counts.
            if (!paths::equal(shown, folder) && same_entry(shown, folder)) add_once(out, index, std::move(shown), true);
        } else if (paths::below(inside, mount.root) && !paths::equal(mount.point, folder) && seen_at_its_point(mount)) {
            add_once(out, index, mount.point, false);
        }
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
// one to it: root's shell runs in a mount namespace of its own, where the Trash is mounted over
// itself without the mounts below it.
const RootRemoval& root_removal() {
    static const RootRemoval removal{
        "/usr/bin/unshare --mount --propagation private -- /bin/sh",
        {"/usr/bin/unshare", "/bin/sh", "/usr/bin/stat", "/bin/mount", "/bin/ls", "/usr/bin/du", "/bin/rm", "/usr/bin/od"},
    };
    return removal;
}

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

std::vector<Shown> shown_elsewhere(const std::vector<std::string>& folders) {
    std::string text;
    auto mounts = read_table(text);
    std::vector<Shown> out;
    if (!mounts) return out;
    for (std::size_t i = 0; i < folders.size(); ++i) add_shown_elsewhere(*mounts, folders, i, out);
    return out;
}

namespace testing {
void fail_mount_table_reads(int error) { failing_reads.store(error, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace platform
