#include <sys/xattr.h>

#include <cerrno>

#include "platform/quarantine.h"

namespace platform {

// Linux has no download checks; the mark keeps macOS's name in the namespace a user may write.
std::string_view quarantine_attribute() { return "user.com.apple.quarantine"; }

int set_quarantine(int fd, std::string_view value) {
    const char* name = quarantine_attribute().data();
    return ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

}  // namespace platform
