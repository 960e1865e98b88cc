#include "scan/trash_bin.h"

#include "core/paths.h"
#include "platform/home.h"
#include "scan/common.h"
#include "fs/fs_util.h"
#include "sysbin.h"

namespace scan::trash_bin {
namespace {

constexpr std::string_view REASON = "Already in your Trash. Removing it here is permanent, so Quvel always asks first.";

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    auto entries = fs_util::children(common::at_home(tiers, ".Trash"));
    if (!entries) return std::unexpected(std::move(entries.error()));
    common::Items items;
    for (const auto& entry : *entries) {
        if (paths::file_name(entry) == ".DS_Store") continue;
        items.push_back(scan::item(tiers, entry, std::string(NAME), fs_util::size_of(entry), std::string(REASON)));
    }
    return common::by_size(std::move(items));
}

void open_trash() {
    auto home = platform::home_folder();
    if (!home) return;
    (void)sysbin::start(sysbin::cmd("open").arg(paths::join(*home, ".Trash")));
}

}  // namespace scan::trash_bin
