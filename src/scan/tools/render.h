#pragma once
// Small PNG renderings made by sips for the page (screenshot thumbnails, app icons): drawn
// into one private folder of the process, read back, removed, and handed over as data URLs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scan::render {

// The PNG of `source` scaled so that its longest side is `size` pixels, rendered by sips
// into `file_name` inside the private folder. The file is removed after every attempt,
// failed ones too. Nothing when there is no private folder, sips cannot be started, fails
// or runs out of time, or its file cannot be read.
std::optional<std::string> png_by_sips(const std::string& source, std::uint32_t size, const std::string& file_name);

// The process's render folder below the temporary folder, mode 0700 and owned by us,
// created when missing (again when it was removed or changed); nothing when it cannot be.
std::optional<std::string> private_folder();

// Standard base64 with padding and no line breaks.
std::string base64(std::string_view bytes);

// "data:image/png;base64," and the PNG in base64.
std::string data_url(std::string_view png);

}  // namespace scan::render
