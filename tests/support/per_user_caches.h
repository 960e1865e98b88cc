#pragma once
// The per-user cache folder macOS keeps outside the home, as a test lays it out: `getconf`
// answers it the way macOS does, with a trailing separator.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace support {

constexpr std::string_view QUICKLOOK = "com.apple.quicklook.ThumbnailsAgent";

struct PerUserCaches {
    FixtureTool tool{"getconf"};
    std::string cache_dir;
    explicit PerUserCaches(const TempHome& home);
    std::string quicklook() const { return cache_dir + "/" + std::string(QUICKLOOK); }
};

// A file of `bytes` bytes anywhere below the test's root, its folders made, written through to
// the disk so its blocks count at once.
std::string file_at(const std::string& path, std::uint64_t bytes);

}  // namespace support
