/*
 * Serves the embedded front end. serve accepts only addresses on the program's origin, strips any
 * query and fragment, and finds the path in the table by exact match. It then decompresses the
 * stored bytes and labels them with a content type taken from the extension table. Every failure,
 * from a foreign address to an asset that does not decompress, gets the same 404 answer, and only
 * HTML answers carry the content-security policy.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <array>

namespace shell::assets {
namespace {

struct Kind {
    std::string_view extension;
    std::string_view mime;
};

// Each extension is compared case-sensitively with its dot included, so ".HTML" or ".jpeg" fall
// through to application/octet-stream.
constexpr std::array<Kind, 14> KINDS = {{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain"},
}};

Response not_found() {
    Response response;
    response.status = 404;
    response.mime = "text/plain";
    response.body = "Not found";
    return response;
}

}  // namespace

std::string_view mime_for(std::string_view path) {
    // Takes the name after the last slash, so for "/assets/app.min.js" the last dot gives ".js"; a
    // name whose only dot comes first, as in "/.env", counts as having no extension.
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
    std::string_view extension = name.substr(dot);
    for (const auto& kind : KINDS) {
        if (kind.extension == extension) return kind.mime;
    }
    return "application/octet-stream";
}

const Asset* find(std::span<const Asset> table, std::string_view path) {
    for (const auto& asset : table) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

std::optional<std::string> contents(const Asset& asset) {
    // The buffer has exactly the recorded length, so data that would decompress to more does not
    // fit and the call answers something other than success; a shorter result is caught by the
    // length check.
    std::string out(asset.size, '\0');
    std::size_t length = out.size();
    auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &length,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || length != asset.size) return std::nullopt;
    return out;
}

Response serve(std::span<const Asset> table, std::string_view uri, std::string_view csp) {
    // Only the origin itself, followed by the path: "quvel://localhost/index.html?panel=1".
    if (!uri.starts_with(ORIGIN) || uri.size() == ORIGIN.size() || uri[ORIGIN.size()] != '/') return not_found();
    std::string_view path = uri.substr(ORIGIN.size());
    path = path.substr(0, path.find_first_of("?#"));
    const Asset* asset = find(table, path);
    if (!asset) return not_found();
    auto body = contents(*asset);
    if (!body) return not_found();
    Response response;
    response.status = 200;
    response.mime = mime_for(path);
    if (response.mime == "text/html") response.headers.emplace_back("Content-Security-Policy", csp);
    response.body = std::move(*body);
    return response;
}

}  // namespace shell::assets
