/*
 * Finds leftover installers in two places: files in the Downloads place whose extension is "pkg"
 * or "dmg" in any letter case, and entries of the applications folder named like a macOS installer
 * app. Downloads files are sized through the open folder's descriptor, and applications entries
 * are measured by path. Both go through common's keep helpers so tiers apply, and the result is
 * sorted by size. A Downloads failure ends the scan with its error, while an unreadable
 * applications folder only drops that half.
 */
#include "scan/installers.h"

#include "core/paths.h"
#include "core/text.h"
#include "scan/common.h"
#include "fs/util.h"

namespace scan::installers {
namespace {

constexpr std::string_view REASON = "Leftover installers you already ran, and re-downloadable.";

bool is_installer_file(std::string_view path) {
    auto extension = common::extension_of(path);
    // The size check rejects "pkgx", "dm" or a name with no extension before any lowering is done.
    if (!extension || extension->size() != 3) return false;
    std::string lowered = text::lower_ascii(*extension);
    return lowered == "pkg" || lowered == "dmg";
}

bool is_macos_installer(std::string_view path) {
    auto name = paths::file_name(path);
    if (!name) return false;
    std::string shown = text::lossy(*name);
    // Matched on the lossy text of the last component, so "Install macOS X.app" counts and
    // "Install Tool.app" does not.
    return shown.starts_with("Install macOS") && shown.ends_with(".app");
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) { return scan_with(tiers, APPLICATIONS); }

Found scan_with(const safety::tiers::Tiers& tiers, std::string_view applications) {
    auto downloads = common::open_place(tiers, "Downloads");
    if (!downloads) return std::unexpected(std::move(downloads.error()));
    auto names = common::names_in(*downloads);
    if (!names) return std::unexpected(std::move(names.error()));
    common::Items items;
    for (const auto& name : *names) {
        if (!is_installer_file(name)) continue;
        common::keep(items, tiers, paths::join(downloads->path, name), NAME, fs::util::size_at(downloads->fd.get(), name),
                     REASON);
    }
    // Without /Applications the Downloads findings still stand.
    if (auto apps = fs::util::children(applications)) {
        for (const auto& entry : *apps) {
            if (is_macos_installer(entry)) common::keep_measured(items, tiers, entry, NAME, REASON);
        }
    }
    return common::by_size(std::move(items));
}

}  // namespace scan::installers
