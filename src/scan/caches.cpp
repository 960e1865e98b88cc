/*
 * Reports each entry of Library/Caches as one measured item, largest first, or the listing's
 * sentence when the folder cannot be reached or listed.
 */
#include "scan/caches.h"

#include "scan/common.h"

namespace scan::caches {

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    auto listed = common::keep_entries(items, tiers, "Library/Caches", NAME,
                                       "Temp files macOS & apps recreate as needed.");
    if (!listed) return std::unexpected(std::move(listed.error()));
    return common::by_size(std::move(items));
}

}  // namespace scan::caches
