/*
 * Lists device backup folders in the MobileSync backup place, one item per real directory, sized
 * through the open folder and sorted largest first. A missing place gives its own skip message.
 * Any other failure is reported with the error open_place gives for the same place. Each kept item
 * is renamed to "iOS backup " plus the first eight characters of its folder name.
 */
#include "scan/ios_backups.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/paths.h"
#include "core/text.h"
#include "scan/common.h"
#include "fs/util.h"

namespace scan::ios_backups {
namespace {

constexpr std::string_view REASON = "Backup of a device. Check it is not the only copy before removing.";
constexpr std::size_t SHOWN_CHARACTERS = 8;

// The first characters of a valid UTF-8 text (code points, not bytes).
std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        // Each step passes one lead byte and then every continuation byte (10xxxxxx). For example,
        // a count of 1 over "éa" (C3 A9 61) stops at 2 and returns both bytes of "é".
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    constexpr std::string_view BACKUPS = "Library/Application Support/MobileSync/Backup";
    auto backups = common::reach(tiers, BACKUPS);
    if (!backups && backups.error() == ENOENT) return std::unexpected(std::string("No iOS device backups on this Mac"));
    // reach's error is compared with ENOENT, so the text for other failures is taken from
    // open_place.
    if (!backups) return std::unexpected(std::move(common::open_place(tiers, BACKUPS).error()));
    auto names = common::names_in(*backups);
    if (!names) return std::unexpected(std::move(names.error()));
    common::Items items;
    for (const auto& entry : *names) {
        struct stat st;
        // With AT_SYMLINK_NOFOLLOW a link to a folder is not a directory here, so links are
        // skipped, as are entries that cannot be stat'ed.
        if (fstatat(backups->fd.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        // keep returns false when it adds nothing, so the rename below only ever touches the item
        // just pushed.
        if (!common::keep(items, tiers, paths::join(backups->path, entry), NAME,
                          fs::util::size_at(backups->fd.get(), entry), REASON))
            continue;
        items.back().name = "iOS backup " + std::string(first_characters(text::lossy(entry), SHOWN_CHARACTERS));
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::ios_backups
