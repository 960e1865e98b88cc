/*
 * Finds the home folder from a non-empty $HOME, else from the user's password entry through
 * getpwuid_r, growing the buffer on ERANGE. A failed lookup, a missing entry, or an empty folder
 * field gives nothing.
 */
#include "platform/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

std::optional<std::string> home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);

    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // Starting from 16384, the buffer doubles six times to 1,048,576 bytes. An ERANGE at that
        // size is no longer retried and ends in nothing.
        if (status == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
        return std::string(found->pw_dir);
    }
}

}  // namespace platform
