/*
 * Lists the Trash's entries as scan items, largest first, and opens the Trash folder with the
 * system's `open` command. `scan` opens ~/.Trash through the tiers, names its entries, and
 * measures each one relative to the open folder's descriptor. A failure to open or list the Trash
 * ends the scan with that error.
 */
#include "scan/trash_bin.h"

#include "core/paths.h"
#include "platform/home.h"
#include "scan/common.h"
#include "fs/util.h"
#include "sysbin.h"

namespace scan::trash_bin {
namespace {

constexpr std::string_view REASON = "Already in your Trash. Removing it here is permanent, so Quvel always asks first.";

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    auto trash = common::open_place(tiers, ".Trash");
    if (!trash) return std::unexpected(std::move(trash.error()));
    auto names = common::names_in(*trash);
    if (!names) return std::unexpected(std::move(names.error()));
    common::Items items;
    for (const auto& name : *names) {
        // .DS_Store is never listed, so it never appears as an item.
        if (name == ".DS_Store") continue;
        const auto measured = fs::util::measure_at(trash->fd.get(), name);
        items.push_back(scan::item(tiers, paths::join(trash->path, name), std::string(NAME), measured.bytes,
                                   std::string(REASON)));
        scan::set_stays(items.back(), measured.stays);
    }
    return common::by_size(std::move(items));
}

void open_trash() {
    auto home = platform::home_folder();
    // Without a home folder there is no Trash path to open, so nothing is started.
    if (!home) return;
    (void)sysbin::start(sysbin::cmd("open").arg(paths::join(*home, ".Trash")));
}

}  // namespace scan::trash_bin
