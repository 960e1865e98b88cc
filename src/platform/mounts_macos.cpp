// Mount crossings by device number, which every mounted volume, disk image and network share
// has of its own; the mount table from getfsstat.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/files.h"
#include "core/paths.h"
#include "platform/mounts.h"

namespace platform {
namespace {

std::atomic<int> failing_reads{0};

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
        {"/bin/sh", "/usr/bin/stat", "/bin/ls", "/usr/bin/du", "/bin/rm", "/usr/bin/od"},
    };
    return removal;
}

std::expected<std::vector<std::string>, int> mounts_at_or_below(std::string_view folder) {
    if (int planned = failing_reads.load(std::memory_order_relaxed); planned != 0) return std::unexpected(planned);
    int count = ::getfsstat(nullptr, 0, MNT_NOWAIT);
    if (count < 0) return std::unexpected(errno);
    // Room for volumes mounted between the two calls.
    std::vector<struct statfs> table(static_cast<std::size_t>(count) + 8);
    count = ::getfsstat(table.data(), static_cast<int>(table.size() * sizeof(struct statfs)), MNT_NOWAIT);
    if (count < 0) return std::unexpected(errno);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        std::string point = table[static_cast<std::size_t>(i)].f_mntonname;
        if (paths::contains(folder, point)) found.push_back(std::move(point));
    }
    return found;
}

// No bind mounts here: a folder shows under its own path only.
std::vector<Shown> shown_elsewhere(const std::vector<std::string>&) { return {}; }

namespace testing {
void fail_mount_table_reads(int error) { failing_reads.store(error, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace platform
