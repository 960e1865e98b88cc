#pragma once
// Small looks at a test tree: what a file holds, whether an entry is there, what a folder lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace support {

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The entry itself is there (a link counts as itself).
inline bool present(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// The folder's entry names, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The entry's last access time (a link is not followed); zero when it cannot be read.
inline timespec access_time(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return {};
    return status.st_atim;
}

// Access and modification times of `path` set to `seconds` after 1970.
inline bool set_old_times(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether a plain read in `folder` moves a file's access time once that time lies well in the
// past (as it does under relatime and strictatime). Under noatime nothing ever moves it, and a
// test that a read leaves the time alone proves nothing there.
inline bool reads_update_access_times(const std::string& folder) {
    const std::string probe = folder + "/.access-time-probe";
    { std::ofstream(probe) << "probe"; }
    bool moved = false;
    if (set_old_times(probe, 1'000'000'000)) {
        char byte;
        int fd = open(probe.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && read(fd, &byte, 1) == 1) moved = access_time(probe).tv_sec != 1'000'000'000;
        if (fd >= 0) close(fd);
    }
    unlink(probe.c_str());
    return moved;
}

}  // namespace support
