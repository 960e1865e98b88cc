#include "scan/downloads.h"

#include "scan/common.h"
#include "fs/fs_util.h"

namespace scan::downloads {
namespace {

constexpr std::string_view REASON = "Archive in Downloads, often already unpacked. Goes to Trash, not deleted.";
constexpr std::string_view ARCHIVES[] = {"zip", "tar", "tgz", "bz2", "rar", "gz", "xz", "7z"};

bool is_archive(std::string_view path) {
    auto extension = common::extension_of(path);
    if (!extension) return false;
    std::string lowered = common::lower_text(*extension);
    for (std::string_view archive : ARCHIVES) {
        if (lowered == archive) return true;
    }
    return false;
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    auto entries = fs_util::children(common::at_home(tiers, "Downloads"));
    if (!entries) return std::unexpected(std::move(entries.error()));
    common::Items items;
    for (const auto& entry : *entries) {
        if (is_archive(entry)) common::keep_measured(items, tiers, entry, NAME, REASON, THRESHOLD);
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::downloads
