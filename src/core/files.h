#pragma once
// Whole-file reads and complete writes on raw descriptors, shared by the settings store,
// the history log, the CPU figures and the thumbnails' renderings.
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The whole content of a regular file, or nothing when it cannot be opened or read or is
// something else (a FIFO at the path must never block the caller).
std::optional<std::string> read_regular(const std::string& path);

// The same for `name` inside an open folder, never through a link.
std::optional<std::string> read_regular_at(int folder, const std::string& name);

// Writes every byte, retrying after interruptions; false on any failure, with errno saying why.
bool write_all(int fd, std::string_view bytes);

}  // namespace files
