/*
 * Turns a short page name into a full address on the site host and hands it to the system's open
 * command. A name outside the fixed table gives no address, and open_page answers that with an
 * error message.
 */
#include "lib/weblink.h"

#include <fmt/format.h>

#include "sysbin.h"
#include "update/site.h"

namespace weblink {
namespace {

struct Page {
    std::string_view name;
    std::string_view path;
};

constexpr Page PAGES[] = {
    {"support", "/support"},
    {"privacy", "/privacy-policy"},
    {"download", "/download"},
    {"feedback", "/feedback"},
};

}  // namespace

std::optional<std::string> page_address(std::string_view name) {
    for (const auto& page : PAGES) {
        if (page.name == name) return fmt::format("https://{}{}", update::SITE_HOST, page.path);
    }
    return std::nullopt;
}

std::expected<void, std::string> open_page(std::string_view name) {
    auto address = page_address(name);
    if (!address) return std::unexpected(fmt::format("{} is not a page Quvel knows about", name));
    auto started = sysbin::start(sysbin::cmd("open").arg(*address));
    if (!started) return std::unexpected(fmt::format("Could not open your browser: {}", started.error()));
    return {};
}

}  // namespace weblink
