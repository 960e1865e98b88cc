#include "support/scan_offers.h"

#include "core/paths.h"

namespace support {

std::string offered(const scan::Found& found, const std::string& folder) {
    if (!found) return "skipped: " + found.error();
    std::string out;
    for (const auto& item : *found) {
        const std::string_view path = item.path;
        if (paths::contains(folder, path.ends_with("/*") ? path.substr(0, path.size() - 2) : path))
            out += item.path + "=" + std::string(safety::tiers::tier_text(item.tier)) + ";";
    }
    return out;
}

}  // namespace support
