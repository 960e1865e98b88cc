/*
 * Lays out a per-user cache folder under the test home's tmp, makes the getconf fixture print it,
 * and writes files of a set size through to the disk.
 */
#include "support/per_user_caches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace support {

PerUserCaches::PerUserCaches(const TempHome& home) : cache_dir(home.tmp() + "/folders/zz/T9x/C") {
    std::filesystem::create_directories(cache_dir);
    // The trailing slash and newline are part of the printed answer, so the code under test has to
    // trim the separator itself.
    tool.set_stdout(cache_dir + "/\n");
}

std::string file_at(const std::string& path, std::uint64_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    // The whole file is built as one buffer in memory; the fsync then makes its blocks count at
    // once.
    std::string chunk(static_cast<std::size_t>(bytes), 'q');
    EXPECT_EQ(::write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    ::fsync(fd);
    ::close(fd);
    return path;
}

}  // namespace support
