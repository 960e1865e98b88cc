#include <sys/xattr.h>

#include <cerrno>

#include "platform/quarantine.h"

namespace platform {

std::string_view quarantine_attribute() { return "com.apple.quarantine"; }

// What `xattr -w com.apple.quarantine` writes, on the open file.
int set_quarantine(int fd, std::string_view value) {
    const char* name = quarantine_attribute().data();
    return ::fsetxattr(fd, name, value.data(), value.size(), 0, 0) == 0 ? 0 : errno;
}

}  // namespace platform
