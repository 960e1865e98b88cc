#pragma once
// Real images for the thumbnail and icon tests, written and read back with GdkPixbuf.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace support {

// Writes a `width` by `height` image of one colour at `path` as "png" or "jpeg"; answers the
// path. Throws std::runtime_error when it cannot.
std::string write_image(const std::string& path, int width, int height, const char* type = "png");

// Width and height of the bytes when they decode as a PNG (and only as one).
std::optional<std::pair<int, int>> png_size(std::string_view bytes);

// The PNG inside a "data:image/png;base64," URL, when the URL is one.
std::optional<std::string> png_of_data_url(std::string_view url);

}  // namespace support
