/*
 * Reports Xcode's regenerable folders below the Developer folder. `scan` first checks that the
 * Developer folder can be reached. If it is missing, Xcode counts as not installed; any other
 * failure ends the scan. It then keeps each place's entries with that place's reason and sorts
 * them all by size.
 */
#include "scan/xcode.h"

#include <cerrno>

#include "core/paths.h"
#include "scan/common.h"

namespace scan::xcode {
namespace {

struct Place {
    std::string_view folder;  // below ~/Library/Developer
    std::string_view reason;
};

constexpr Place PLACES[] = {
    {"Xcode/DerivedData", "Regenerates the next time you build. Safe."},
    {"Xcode/iOS DeviceSupport", "Old device symbols. Re-sync from the device when needed."},
    {"CoreSimulator/Caches", "Simulator caches, rebuilt automatically."},
};

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    constexpr std::string_view DEVELOPER = "Library/Developer";
    if (auto developer = common::reach(tiers, DEVELOPER); !developer) {
        if (developer.error() == ENOENT) return std::unexpected(std::string("Xcode isn't installed on this Mac"));
        // `reach` gives only an error number, so `open_place` is asked again for the same failure
        // put into words.
        return std::unexpected(std::move(common::open_place(tiers, DEVELOPER).error()));
    }
    common::Items items;
    for (const auto& place : PLACES) {
        // A folder that is missing, refused or reached through a link is simply not there to report.
        (void)common::keep_entries(items, tiers, paths::join(DEVELOPER, place.folder), NAME, place.reason);
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::xcode
