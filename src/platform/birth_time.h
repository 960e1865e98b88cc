#pragma once
// When a file was created, which the portable status record does not carry.
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// The creation time of what `path` names (links followed); nothing when the status cannot
// be read or the file system keeps no creation time.
std::optional<timespec> birth_time(const std::string& path);

}  // namespace platform
