#include "scan/ios_backups.h"

#include "core/paths.h"
#include "core/text.h"
#include "scan/common.h"
#include "fs/fs_util.h"

namespace scan::ios_backups {
namespace {

constexpr std::string_view REASON = "Backup of a device. Check it is not the only copy before removing.";
constexpr std::size_t SHOWN_CHARACTERS = 8;

// The first characters of a valid UTF-8 text (code points, not bytes).
std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    std::string backups = common::at_home(tiers, "Library/Application Support/MobileSync/Backup");
    if (!common::exists(backups)) return std::unexpected(std::string("No iOS device backups on this Mac"));
    auto entries = fs_util::children(backups);
    if (!entries) return std::unexpected(std::move(entries.error()));
    common::Items items;
    for (const auto& entry : *entries) {
        if (!common::is_folder(entry)) continue;
        if (!common::keep_measured(items, tiers, entry, NAME, REASON)) continue;
        std::string name = text::lossy(paths::file_name(entry).value_or(entry));
        items.back().name = "iOS backup " + std::string(first_characters(name, SHOWN_CHARACTERS));
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::ios_backups
