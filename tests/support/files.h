#pragma once
// Small looks at a test tree: what a file holds, whether an entry is there, what a folder lists.
#include <sys/stat.h>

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

}  // namespace support
