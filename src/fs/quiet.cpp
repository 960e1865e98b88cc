/*
 * Opens a file for reading while keeping its access time. The platform's no-access-time flag is
 * tried first unless tests turn it off; without the flag, or when the open is refused with EPERM,
 * the file is opened plainly and marked for put-back. QuietFile keeps the status taken right after
 * opening, and its destructor restores the access time only when it moved.
 */
#include "fs/quiet.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/paths.h"
#include "platform/no_atime.h"

namespace fs::quiet {
namespace {

std::atomic<bool> use_flag{true};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

int open_read(int folder, const std::string& name, int flags) {
    int fd;
    // Retries an open interrupted by a signal.
    do fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

QuietFile::QuietFile(fs::open::Fd fd, const struct stat& status, bool put_back)
    : fd_(std::move(fd)), status_(status), put_back_(put_back) {}

QuietFile::~QuietFile() {
    if (!put_back_ || !fd_.valid()) return;
    // Only when a read moved it: setting a time also moves the change time.
    struct stat now {};
    // An unchanged access time writes nothing, which would otherwise move the change time.
    if (::fstat(fd_.get(), &now) != 0 || same_time(now.st_atim, status_.st_atim)) return;
    // UTIME_OMIT leaves the modification time alone; only the access time is written.
    const timespec times[2] = {status_.st_atim, {0, UTIME_OMIT}};
    (void)::futimens(fd_.get(), times);
}

std::expected<QuietFile, int> open_for_reading_quietly(int folder, const std::string& name, int flags) {
    if (paths::has_nul(name)) return std::unexpected(EINVAL);
    const int no_atime = use_flag.load() ? platform::no_atime_flag() : 0;
    bool put_back = no_atime == 0;
    // -1 when no flag is available, so the plain open below runs.
    int fd = no_atime != 0 ? open_read(folder, name, flags | no_atime) : -1;
    // Refused for files the caller does not own: read them plainly and put the time back.
    if (no_atime == 0 || (fd < 0 && errno == EPERM)) {
        fd = open_read(folder, name, flags);
        put_back = true;
    }
    if (fd < 0) return std::unexpected(errno);
    fs::open::Fd owned(fd);
    struct stat status {};
    // Taken before any read, so it holds the original access time; on failure the descriptor
    // closes with owned.
    if (::fstat(owned.get(), &status) != 0) return std::unexpected(errno);
    return QuietFile(std::move(owned), status, put_back);
}

namespace testing {
void set_no_atime_flag(bool use) { use_flag.store(use); }
}  // namespace testing

}  // namespace fs::quiet
