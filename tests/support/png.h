#pragma once
// Real images for the thumbnail and icon tests, written and read back with GdkPixbuf.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// Writes a `width` by `height` image of one colour at `path` as "png" or "jpeg"; answers the
// path. Throws std::runtime_error when it cannot.
std::string write_image(const std::string& path, int width, int height, const char* type = "png");

// A `width` by `height` RGB PNG of one colour written a row at a time, so an image far larger
// than the memory it may take in the test can be made. Answers the path; throws when it cannot.
std::string write_large_png(const std::string& path, std::uint32_t width, std::uint32_t height);

// The first bytes of a PNG that declares `width` by `height` pixels: the signature, its
// header and the start of its data (a few rows), as a small file claiming a huge image is.
std::string png_declaring(std::uint32_t width, std::uint32_t height);

// A `width` by `height` PNG of one colour (0xRRGGBBAA), as bytes. Throws when it cannot.
std::string png_bytes(int width, int height, std::uint32_t colour = 0x3366ccff);

// An icon file (.icns) as macOS writes it: "icns", its length, then each entry as its
// four-letter type, its length and its data.
std::string icon_file(const std::vector<std::pair<std::string, std::string>>& entries);

// The older icon entries' image (is32, il32, ih32, and it32 after its four zero bytes): the
// red, green and blue of a `side` by `side` image (`pixel(x, y)` gives 0xRRGGBB), one channel
// after another, run-length packed as macOS packs them.
std::string packed_icon_rgb(int side, const std::function<std::uint32_t(int, int)>& pixel);

// Width and height of the bytes when they decode as a PNG (and only as one).
std::optional<std::pair<int, int>> png_size(std::string_view bytes);

// The pixel at `x`, `y` as 0xRRGGBBAA when the bytes decode as a PNG holding it.
std::optional<std::uint32_t> png_pixel(std::string_view bytes, int x, int y);

// The PNG inside a "data:image/png;base64," URL, when the URL is one.
std::optional<std::string> png_of_data_url(std::string_view url);

}  // namespace support
