#pragma once
// The embedded front end: files kept brotli-compressed in the executable and served by exact
// path on the program's own origin. Toolkit-free; the shell turns a Response into its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell::assets {

struct Asset {
    std::string_view path;  // "/index.html", "/assets/index-1a2b.js"
    std::span<const std::uint8_t> compressed;
    std::size_t size;  // decompressed length
};

struct Response {
    int status = 404;
    std::string mime;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The program's own origin; pages are addressed below it.
inline constexpr std::string_view ORIGIN = "quvel://localhost";
inline constexpr std::string_view SCHEME = "quvel";

// The content type for a file name, by its extension (modules are text/javascript).
std::string_view mime_for(std::string_view path);

// The asset stored under exactly this path, or null.
const Asset* find(std::span<const Asset> table, std::string_view path);

// The asset's bytes, or nothing when they do not decompress to the stored length.
std::optional<std::string> contents(const Asset& asset);

// Answers one request for `uri` (an address on ORIGIN; query and fragment ignored). HTML
// pages carry `csp` as their Content-Security-Policy header. Anything else answers 404.
Response serve(std::span<const Asset> table, std::string_view uri, std::string_view csp);

}  // namespace shell::assets
