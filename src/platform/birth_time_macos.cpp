// Creation times from the status record, which carries them on macOS.
#include <sys/stat.h>

#include "platform/birth_time.h"

namespace platform {

std::optional<timespec> birth_time(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_birthtimespec;
}

}  // namespace platform
