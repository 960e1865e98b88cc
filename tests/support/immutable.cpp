/*
 * Sets or clears the file system's immutable flag through the flags ioctl, and the constructor and
 * destructor pair up so the flag is cleared only when this object was the one to set it.
 */
#include "support/immutable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace support {
namespace {

bool set_immutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The current flags are read first so that only the immutable bit changes; O_NOFOLLOW
        // keeps the flag off a link's target.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

Immutable::Immutable(std::string path) : path_(std::move(path)), set_(set_immutable(path_, true)) {}

Immutable::~Immutable() {
    if (set_) set_immutable(path_, false);
}

}  // namespace support
