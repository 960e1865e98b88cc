#include <unistd.h>

#include <cerrno>

#include "platform/flush.h"

namespace platform {

// fsync on Linux also asks the drive to empty its write cache.
int full_flush(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace platform
