#include "scan/fda.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "core/files.h"
#include "platform/home.h"
#include "platform/privacy.h"
#include "sysbin.h"

namespace scan::fda {
namespace {

// Folders macOS guards, relative to the home folder, in the order they are tried.
constexpr std::array<std::string_view, 5> PROBES = {
    "Library/Safari",
    "Library/Application Support/com.apple.TCC",
    "Library/Cookies",
    "Library/Messages",
    "Library/Mail",
};

constexpr std::string_view SETTINGS_URL = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";

}  // namespace

bool has_full_disk_access() {
    auto home = platform::home_folder();
    if (!home) return false;
    bool any_present = false;
    for (auto probe : PROBES) {
        std::string path = *home;
        if (path.back() != '/') path.push_back('/');
        path.append(probe);
        // Opening for listing is the question macOS answers; no entry is read.
        files::Fd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) return true;
        if (errno == EACCES || errno == EPERM) return false;
        if (errno != ENOENT) any_present = true;
    }
    return any_present ? false : platform::access_when_unguarded();
}

void open_fda_settings() {
    auto command = sysbin::cmd("open");
    command.arg(std::string(SETTINGS_URL));
    (void)sysbin::start(command);
}

}  // namespace scan::fda
