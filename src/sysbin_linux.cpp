// The tool table on Linux. Each macOS tool name points at the Debian program when that takes
// the same arguments and prints the same format as the callers use it, at a stand-in of ours
// (built into the folder "standin" beside the executable), or at a path that cannot exist,
// so the caller's "cannot be started" branch runs as on a Mac where the tool fails. A Debian
// program that shares a name but not a format (sysctl, netstat, xattr, ps, /usr/bin/open)
// is never reached.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "sysbin_platform.h"

#include "fs/util.h"

namespace sysbin::detail {
namespace {

enum class Kind { system, standin, absent };

struct Entry {
    std::string_view name;
    Kind kind;
    std::string_view path;  // for system programs
};

// Checked against each caller's arguments:
//   df -kP /            POSIX output, same columns
//   du -sk paths...     one "kibibytes<TAB>path" line per operand
//   getconf DARWIN_USER_CACHE_DIR   unknown here: nothing on standard output, as a caller
//                       that finds no cache folder expects
//   uname -m            the machine name ("x86_64" here, so no Intel-only app list)
//   ps, sysctl, vm_stat, pmset, netstat, sw_vers, memory_pressure
//                       stand-ins printing macOS's format from /proc, /sys and os-release;
//                       Debian's ps reads "m" as threads and "-r" as running only
//   osascript           a stand-in that knows only this program's own scripts: Finder's
//                       move to the Trash, the removal of Trash items and a fixed shell
//                       command with administrator privileges
//   xattr -w name value path   a stand-in that sets the attribute in the user namespace
//   open image.dmg      the open stand-in shows a disk image in its folder, never mounts it
//   sips -s format png --resampleHeightWidthMax N file --out file
//                       a stand-in that scales PNG and JPEG images and the PNG images of an
//                       icon file; anything else fails
//   defaults read domain [key]
//                       a stand-in that prints property lists (a path without ".plist", or
//                       a domain of ~/Library/Preferences) as macOS's defaults does; Debian
//                       has no program of that name
constexpr Entry TABLE[] = {
    {"defaults", Kind::standin, {}},
    {"df", Kind::system, "/usr/bin/df"},
    {"du", Kind::system, "/usr/bin/du"},
    {"getconf", Kind::system, "/usr/bin/getconf"},
    {"ioreg", Kind::absent, {}},
    {"lipo", Kind::absent, {}},
    {"mdfind", Kind::absent, {}},
    {"mdls", Kind::absent, {}},
    {"memory_pressure", Kind::standin, {}},
    {"netstat", Kind::standin, {}},
    {"open", Kind::standin, {}},
    {"osascript", Kind::standin, {}},
    {"pmset", Kind::standin, {}},
    {"ps", Kind::standin, {}},
    {"sips", Kind::standin, {}},
    {"sw_vers", Kind::standin, {}},
    {"sysctl", Kind::standin, {}},
    {"system_profiler", Kind::absent, {}},
    {"tmutil", Kind::absent, {}},
    {"uname", Kind::system, "/usr/bin/uname"},
    {"vm_stat", Kind::standin, {}},
    {"xattr", Kind::standin, {}},
};

// Debian keeps /nonexistent free of files by policy.
constexpr std::string_view ABSENT_FOLDER = "/nonexistent/quvel";

// Stand-ins are built into "standin" beside the program; binaries in a build subfolder
// (the tests) find it one level up.
const std::string& standin_folder() {
    static const std::string folder = [] {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0) return std::string(ABSENT_FOLDER) + "/standin";
        std::string exe(buffer, static_cast<std::size_t>(n));
        std::string dir = exe.substr(0, exe.rfind('/'));
        if (dir.empty()) dir = "/";
        std::string beside = dir + "/standin";
        if (fs::util::is_folder(beside)) return beside;
        auto cut = dir.rfind('/');
        std::string above = (cut == 0 || cut == std::string::npos ? std::string() : dir.substr(0, cut)) + "/standin";
        if (fs::util::is_folder(above)) return above;
        return beside;
    }();
    return folder;
}

}  // namespace

std::optional<std::string> registered(std::string_view name) {
    for (const auto& entry : TABLE) {
        if (entry.name != name) continue;
        switch (entry.kind) {
            case Kind::system:
                return std::string(entry.path);
            case Kind::standin:
                return standin_folder() + "/" + std::string(entry.name);
            case Kind::absent:
                return std::string(ABSENT_FOLDER) + "/" + std::string(entry.name);
        }
    }
    return std::nullopt;
}

int close_other_descriptors(posix_spawn_file_actions_t& actions, short&) {
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

int open_pipe(int (&fds)[2]) { return pipe2(fds, O_CLOEXEC) == 0 ? 0 : errno; }

}  // namespace sysbin::detail
