// Mount crossings by device number, which every mounted volume, disk image and network share
// has of its own; the mount table from getfsstat.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/files.h"
#include "core/paths.h"
#include "platform/mounts.h"

namespace platform {
namespace {

std::atomic<int> failing_reads{0};

// Every volume as getfsstat lists it now, or the system's error number.
std::expected<std::vector<struct statfs>, int> volumes() {
    if (int planned = failing_reads.load(std::memory_order_relaxed); planned != 0) return std::unexpected(planned);
    int count = ::getfsstat(nullptr, 0, MNT_NOWAIT);
    if (count < 0) return std::unexpected(errno);
    // Room for volumes mounted between the two calls.
    std::vector<struct statfs> table(static_cast<std::size_t>(count) + 8);
    count = ::getfsstat(table.data(), static_cast<int>(table.size() * sizeof(struct statfs)), MNT_NOWAIT);
    if (count < 0) return std::unexpected(errno);
    table.resize(static_cast<std::size_t>(count));
    return table;
}

// dev_t is 32 bits here, and signed.
std::uint32_t device_number(std::uint64_t device) { return static_cast<std::uint32_t>(device); }

}  // namespace

FileSystem file_system_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {};
    return FileSystem{0, static_cast<std::uint64_t>(status.st_dev)};
}

int open_within(int parent, const char* name, int flags, const FileSystem& within) {
    files::Fd fd(::openat(parent, name, flags));
    if (!fd.valid()) return -1;
    if (file_system_of(fd.get()).device == within.device) return fd.release();
    fd.close();
    errno = EXDEV;
    return -1;
}

// BSD's rm tells file systems apart by device number, which every mounted volume has of its own.
const RootRemoval& root_removal() {
    static const RootRemoval removal{
        "/bin/sh",
        {"/bin/sh", "/usr/bin/stat", "/bin/ls", "/usr/bin/du", "/bin/rm", "/usr/bin/od", "/bin/mkdir", "/bin/mv",
         "/usr/bin/find", "/bin/rmdir"},
    };
    return removal;
}

std::expected<std::vector<std::string>, int> mounts_at_or_below(std::string_view folder) {
    auto table = volumes();
    if (!table) return std::unexpected(table.error());
    std::vector<std::string> found;
    for (const auto& volume : *table) {
        std::string point = volume.f_mntonname;
        if (paths::contains(folder, point)) found.push_back(std::move(point));
    }
    return found;
}

// A volume's first fsid word is the device its files report.
std::expected<MountTable, int> read_mount_table() {
    auto table = volumes();
    if (!table) return std::unexpected(table.error());
    MountTable mounts;
    for (const auto& volume : *table) {
        const auto device = static_cast<std::uint64_t>(static_cast<std::uint32_t>(volume.f_fsid.val[0]));
        mounts.push_back(Mount{0, device, "/", volume.f_mntonname, true});
    }
    return mounts;
}

std::optional<FileSystem> file_system_at(int parent, const char* name) {
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return FileSystem{0, static_cast<std::uint64_t>(status.st_dev)};
}

// Firmlinks join volumes under one path, so the path's text does not tell which volume holds it;
// with no bind mounts, a disk mounted since is a device the table did not have.
bool held_as_read(const MountTable& table, std::string_view, const FileSystem& now) {
    return std::any_of(table.begin(), table.end(),
                       [&](const Mount& mount) { return device_number(mount.device) == device_number(now.device); });
}

// No bind mounts here: a folder shows under its own path only.
std::vector<Shown> shown_elsewhere(const MountTable&, const std::vector<std::string>&, Inner) { return {}; }

namespace testing {
void fail_mount_table_reads(int error) { failing_reads.store(error, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace platform
