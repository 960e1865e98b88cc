// Creation times through statx, where the file system records them.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/birth_time.h"

namespace platform {

std::optional<timespec> birth_time(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0) return std::nullopt;
    if (!(status.stx_mask & STATX_BTIME)) return std::nullopt;
    return timespec{static_cast<time_t>(status.stx_btime.tv_sec), static_cast<long>(status.stx_btime.tv_nsec)};
}

}  // namespace platform
