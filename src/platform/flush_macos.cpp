#include <fcntl.h>

#include <cerrno>

#include "platform/flush.h"

namespace platform {

// fsync on macOS leaves the data in the drive's cache; F_FULLFSYNC empties it too.
int full_flush(int fd) {
    while (::fcntl(fd, F_FULLFSYNC) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace platform
