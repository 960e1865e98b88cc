// The tool table on macOS: the system's own absolute paths.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sysbin_platform.h"

namespace sysbin::detail {
namespace {

struct Entry {
    std::string_view name;
    std::string_view path;
};

constexpr Entry TABLE[] = {
    {"du", "/usr/bin/du"},
    {"df", "/bin/df"},
    {"ps", "/bin/ps"},
    {"sips", "/usr/bin/sips"},
    {"open", "/usr/bin/open"},
    {"lipo", "/usr/bin/lipo"},
    {"mdls", "/usr/bin/mdls"},
    {"mdfind", "/usr/bin/mdfind"},
    {"uname", "/usr/bin/uname"},
    {"pmset", "/usr/bin/pmset"},
    {"xattr", "/usr/bin/xattr"},
    {"tmutil", "/usr/bin/tmutil"},
    {"vm_stat", "/usr/bin/vm_stat"},
    {"getconf", "/usr/bin/getconf"},
    {"sw_vers", "/usr/bin/sw_vers"},
    {"defaults", "/usr/bin/defaults"},
    {"osascript", "/usr/bin/osascript"},
    {"memory_pressure", "/usr/bin/memory_pressure"},
    {"ioreg", "/usr/sbin/ioreg"},
    {"sysctl", "/usr/sbin/sysctl"},
    {"netstat", "/usr/sbin/netstat"},
    {"system_profiler", "/usr/sbin/system_profiler"},
};

}  // namespace

std::optional<std::string> registered(std::string_view name) {
    for (const auto& entry : TABLE) {
        if (entry.name == name) return std::string(entry.path);
    }
    return std::nullopt;
}

// macOS has no close-from action; this flag closes every descriptor the actions do not set.
int close_other_descriptors(posix_spawn_file_actions_t&, short& flags) {
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
    return 0;
}

// No pipe2 here; every spawn closes what it does not set up, so the window is harmless.
int open_pipe(int (&fds)[2]) {
    if (pipe(fds) != 0) return errno;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return 0;
}

}  // namespace sysbin::detail
