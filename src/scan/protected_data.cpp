/*
 * Reports the sizes of Mail, Messages and app-group data in PLACES order, with a reason that says
 * they are never touched. A place counts as readable only when it both opens and lists. If none
 * does, the source is skipped with a Full Disk Access message.
 */
#include "scan/protected_data.h"

#include "scan/common.h"
#include "fs/util.h"

namespace scan::protected_data {
namespace {

constexpr std::string_view REASON = "Your files, mail & messages. Never touched.";

struct Place {
    std::string_view folder;  // relative to the home folder
    std::string_view name;
};

constexpr Place PLACES[] = {
    {"Library/Mail", "Mail data"},
    {"Library/Messages", "Messages"},
    {"Library/Group Containers", "App group data"},
};

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    bool readable = false;
    for (const auto& place : PLACES) {
        auto folder = common::open_place(tiers, place.folder);
        if (!folder || !common::names_in(*folder)) continue;
        readable = true;
        auto entry = common::spot(tiers, place.folder);
        // A place that opens and lists but cannot be spotted is still reported, with size 0.
        std::uint64_t size = entry ? common::size_of(*entry) : 0;
        if (common::keep(items, tiers, folder->path, NAME, size, REASON)) items.back().name = place.name;
    }
    if (!readable) return std::unexpected(std::string("Needs Full Disk Access to measure"));
    return items;
}

}  // namespace scan::protected_data
