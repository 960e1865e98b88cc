/*
 * Lists Downloads through a folder reached without links and reports each archive there, judged by
 * extension, that is larger than THRESHOLD, as an item, largest first.
 */
#include "scan/downloads.h"

#include "core/paths.h"
#include "core/text.h"
#include "scan/common.h"
#include "fs/util.h"

namespace scan::downloads {
namespace {

constexpr std::string_view REASON = "Archive in Downloads, often already unpacked. Goes to Trash, not deleted.";
constexpr std::string_view ARCHIVES[] = {"zip", "tar", "tgz", "bz2", "rar", "gz", "xz", "7z"};

bool is_archive(std::string_view path) {
    auto extension = common::extension_of(path);
    if (!extension) return false;
    std::string lowered = text::lower_ascii(*extension);
    for (std::string_view archive : ARCHIVES) {
        if (lowered == archive) return true;
    }
    return false;
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    // A missing or unreadable Downloads folder answers the listing's sentence instead of an empty
    // list.
    auto downloads = common::open_place(tiers, "Downloads");
    if (!downloads) return std::unexpected(std::move(downloads.error()));
    auto names = common::names_in(*downloads);
    if (!names) return std::unexpected(std::move(names.error()));
    common::Items items;
    for (const auto& name : *names) {
        if (!is_archive(name)) continue;
        // Measured through the listed folder's descriptor; exactly 10'000'000 bytes is left out
        // and 10'000'001 is kept.
        common::keep(items, tiers, paths::join(downloads->path, name), NAME, fs::util::size_at(downloads->fd.get(), name),
                     REASON, THRESHOLD);
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::downloads
