#include "scan/xcode.h"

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
    std::string developer = common::at_home(tiers, "Library/Developer");
    if (!common::exists(developer)) return std::unexpected(std::string("Xcode isn't installed on this Mac"));
    common::Items items;
    for (const auto& place : PLACES) {
        // A folder that is missing or refused is simply not there to report.
        (void)common::keep_entries(items, tiers, paths::join(developer, place.folder), NAME, place.reason);
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::xcode
