// Mount crossings refused by the kernel itself where it can: openat2 with RESOLVE_NO_XDEV
// fails on every mount point, bind mounts included, in the same lookup. Where openat2 is
// missing (an old kernel, or a filter that hides it) the folder is opened and its statx
// mount id compared. The mount table is /proc/self/mountinfo, which also says which folder of
// its file system each mount shows, so a bind-mounted folder is found where it really lies; the
// mount seen at a point is the one statx names there, so a covered mount shows nothing.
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

std::uint64_t number_of(std::string_view field) {
    std::uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// "major:minor" as a device number.
std::uint64_t device_of(std::string_view field) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return 0;
    return makedev(number_of(field.substr(0, colon)), number_of(field.substr(colon + 1)));
}

// What one mountinfo line says of a mount: its id, the file system's device, the folder of that
// file system it shows (its root) and where.
std::optional<Mount> mount_of(std::string_view line) {
    std::string_view fields[5];
    for (auto& field : fields) {
        std::size_t space = line.find(' ');
        field = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (fields[4].empty()) return std::nullopt;
    return Mount{number_of(fields[0]), device_of(fields[2]), unescaped(fields[3]), unescaped(fields[4]), true};
}

// The mount id seen at `path`, never triggering an automount or asking a network server; 0
// where the system gives none, nothing where the path cannot be reached.
std::optional<std::uint64_t> mount_id_at(int base, const char* path) {
    struct statx status {};
    constexpr int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
    if (::statx(base, path, flags, STATX_MNT_ID, &status) != 0) return std::nullopt;
    return (status.stx_mask & STATX_MNT_ID) != 0 ? status.stx_mnt_id : 0;
}

// The device and mount id of what `path` names from `base`; nothing where it cannot be reached.
std::optional<FileSystem> file_system_from(int base, const char* path, int flags) {
    struct statx status {};
    if (::statx(base, path, flags, STATX_MNT_ID, &status) != 0) return std::nullopt;
    FileSystem out;
    if (status.stx_mask & STATX_MNT_ID) out.mount = status.stx_mnt_id;
    out.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    return out;
}

// Without mount ids every mount counts as seen.
bool seen_at_its_point(const Mount& mount) {
    auto seen = mount_id_at(AT_FDCWD, mount.point.c_str());
    return seen && (*seen == 0 || mount.id == 0 || *seen == mount.id);
}

std::atomic<int> failing_reads{0};

// The mount table as mountinfo lists it, or the system's error number.
std::expected<MountTable, int> parsed_table() {
    if (int planned = failing_reads.load(std::memory_order_relaxed); planned != 0) return std::unexpected(planned);
    errno = 0;
    auto text = files::read_regular("/proc/self/mountinfo");
    if (!text) return std::unexpected(errno != 0 ? errno : EIO);
    MountTable mounts;
    for (std::string_view rest = *text; !rest.empty();) {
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

// The mount `folder` lies on: the deepest seen mount point that holds it, the last mounted where
// several are stacked there.
const Mount* holder_of(const MountTable& mounts, std::string_view folder) {
    const Mount* holder = nullptr;
    for (const auto& mount : mounts) {
        if (!mount.seen || !paths::contains(mount.point, folder)) continue;
        if (!holder || paths::contains(holder->point, mount.point)) holder = &mount;
    }
    return holder;
}

// Where a folder's contents show: a path from the root, or the part of a file system from a
// folder of it down; `whole` when it is the folder itself, else a part of what it holds.
struct Area {
    std::string path;
    bool whole;
};
struct Region {
    std::uint64_t device;
    std::string root;
    bool whole;
};

// What is found of one folder: the areas and regions met so far, and those still to follow.
struct Search {
    const MountTable& mounts;
    Inner inner;
    std::vector<Area> areas;
    std::vector<Region> regions;
    std::size_t next_area = 0, next_region = 0;
};

// `inner` adds nothing to `outer`, which holds it and is whole where it is.
bool covered_by(bool outer_whole, bool inner_whole) { return outer_whole || !inner_whole; }

void add_area(Search& search, std::string path, bool whole) {
    for (const auto& area : search.areas) {
        if (paths::contains(area.path, path) && covered_by(area.whole, whole)) return;
    }
    search.areas.push_back(Area{std::move(path), whole});
}

void add_region(Search& search, std::uint64_t device, std::string root, bool whole) {
    for (const auto& region : search.regions) {
        if (region.device == device && paths::contains(region.root, root) && covered_by(region.whole, whole)) return;
    }
    search.regions.push_back(Region{device, std::move(root), whole});
}

// An area lies on the mount seen there, and holds every disk mounted at or inside it (a
// covered one too: what it held is still the folder's), unless those are kept apart.
void follow_area(Search& search, const Area& area) {
    if (const Mount* holder = holder_of(search.mounts, area.path)) {
        auto below = paths::below(holder->point, area.path);
        if (below) add_region(search, holder->device, joined(holder->root, *below), area.whole);
    }
    if (search.inner == Inner::apart) return;
    for (const auto& mount : search.mounts) {
        if (paths::contains(area.path, mount.point)) add_region(search, mount.device, mount.root, false);
    }
}

// A region shows wherever a seen mount of its file system shows it, whole or a part of it.
void follow_region(Search& search, const Region& region) {
    for (const auto& mount : search.mounts) {
        if (!mount.seen || mount.device != region.device) continue;
        if (auto below = paths::below(mount.root, region.root)) {
            std::string shown = joined(mount.point, *below);
            // Another mount may cover the way there.
            if (holder_of(search.mounts, shown) == &mount) add_area(search, std::move(shown), region.whole);
        } else if (paths::below(region.root, mount.root)) {
            add_area(search, mount.point, false);
        }
    }
}

// Followed until nothing new is met: each area and region is the folder's own or comes from one
// mount of the table, so the search ends. The folder itself is left out of the answer.
std::vector<Area> areas_of(const MountTable& mounts, const std::string& folder, Inner inner) {
    Search search{mounts, inner, {}, {}};
    add_area(search, folder, true);
    while (search.next_area < search.areas.size() || search.next_region < search.regions.size()) {
        if (search.next_area < search.areas.size()) {
            const Area area = search.areas[search.next_area++];
            follow_area(search, area);
        } else {
            const Region region = search.regions[search.next_region++];
            follow_region(search, region);
        }
    }
    search.areas.erase(search.areas.begin());
    return search.areas;
}

}  // namespace

FileSystem file_system_of(int fd) {
    return file_system_from(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW).value_or(FileSystem{});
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
        {"/usr/bin/unshare", "/bin/sh", "/usr/bin/stat", "/bin/mount", "/bin/ls", "/usr/bin/du", "/bin/rm", "/usr/bin/od",
         "/bin/mkdir", "/bin/mv", "/usr/bin/find", "/bin/rmdir"},
    };
    return removal;
}

std::expected<std::vector<std::string>, int> mounts_at_or_below(std::string_view folder) {
    auto mounts = parsed_table();
    if (!mounts) return std::unexpected(mounts.error());
    std::vector<std::string> found;
    for (auto& mount : *mounts) {
        if (paths::contains(folder, mount.point)) found.push_back(std::move(mount.point));
    }
    return found;
}

std::expected<MountTable, int> read_mount_table() {
    auto mounts = parsed_table();
    if (!mounts) return mounts;
    for (auto& mount : *mounts) mount.seen = seen_at_its_point(mount);
    return mounts;
}

std::optional<FileSystem> file_system_at(int parent, const char* name) {
    return file_system_from(parent, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

// Devices do not tell bind mounts apart, and a btrfs subvolume has a device of its own inside
// its mount: without mount ids nothing is compared.
bool held_as_read(const MountTable& table, std::string_view actual, const FileSystem& now) {
    if (now.mount == 0) return true;
    const Mount* holder = holder_of(table, actual);
    return holder && (holder->id == 0 || holder->id == now.mount);
}

std::vector<Shown> shown_elsewhere(const MountTable& table, const std::vector<std::string>& folders, Inner inner) {
    std::vector<Shown> out;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (auto& area : areas_of(table, folders[i], inner)) out.push_back(Shown{i, std::move(area.path), area.whole});
    }
    return out;
}

namespace testing {
void fail_mount_table_reads(int error) { failing_reads.store(error, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace platform
