/*
 * Reports each entry of Library/Logs as an item, sorted by size. A failure to list the folder
 * becomes the source's error.
 */
#include "scan/logs.h"

#include "scan/common.h"

namespace scan::logs {

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    auto listed = common::keep_entries(items, tiers, "Library/Logs", NAME,
                                       "Diagnostic logs safe to clear.");
    if (!listed) return std::unexpected(std::move(listed.error()));
    return common::by_size(std::move(items));
}

}  // namespace scan::logs
