// What the pages send over the bridge (messages as JSON), where they try to go and which
// addresses the web view asks the program to serve: any message is read or refused with a
// sentence, and only the program's own origin is ever allowed.
#include <array>

#include "check.h"
#include "core/json.h"
#include "shell/assets.h"
#include "shell/bridge.h"

namespace {

constexpr std::string_view DEV_SERVER = "http://127.0.0.1:5173";
constexpr std::array<std::uint8_t, 4> NOT_BROTLI = {0xff, 0xff, 0xff, 0xff};
constexpr std::array<shell::assets::Asset, 1> TABLE = {{{"/index.html", NOT_BROTLI, 15}}};

bool on(std::string_view uri, std::string_view origin) {
    return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

void check_address(std::string_view uri) {
    using shell::bridge::Navigation;
    bool own = on(uri, shell::assets::ORIGIN);
    fuzz::check((shell::bridge::decide(uri, "") == Navigation::allow) == own, "only the own origin loads");
    fuzz::check(shell::bridge::accepts("main", uri, "") == own && !shell::bridge::accepts("other", uri, ""),
                "only the own windows on the own origin may call");
    if (shell::bridge::decide(uri, DEV_SERVER) == Navigation::allow)
        fuzz::check(own || on(uri, DEV_SERVER), "the development server loads too, nothing else");
    auto response = shell::assets::serve(TABLE, uri, "default-src 'self'");
    fuzz::check(response.status == 404, "an asset that does not decompress is not served");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = fuzz::bytes(data, size);
    check_address(bytes);
    Json message = Json::parse(bytes, nullptr, false);
    if (message.is_discarded()) return 0;
    auto read = shell::bridge::parse(message);
    if (!read) fuzz::check(!read.error().empty() && read.error().back() == '.', "a refusal is a sentence");
    return 0;
}
