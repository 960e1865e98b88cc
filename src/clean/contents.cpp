#include "clean/contents.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "clean/guard.h"
#include "clean/refusals.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_util.h"
#include "scan/sandbox_caches.h"

namespace clean::contents {
namespace {

using safety::tiers::Tier;

std::string listing_failed(std::string_view folder, int error) {
    return fmt::format("Couldn't read {}: {}", text::lossy(folder), scan::fs_util::friendly(error));
}

// The thumbnail folder lies outside the home, where no entry is green: it is emptied
// without the tier tests, but only the one folder macOS names for this user right now.
bool is_quicklook(const Location& inside) {
    auto folder = paths::parent(inside.actual);
    if (!folder || paths::file_name(*folder) != scan::sandbox_caches::QUICKLOOK_NAME) return false;
    auto expected = scan::sandbox_caches::quicklook_folder();
    return expected && paths::equal(*expected, *folder);
}

removal::Removed remove_entry(const Ground& ground, const Target& entry, bool quicklook) {
    if (!quicklook) return removal::delete_green(ground, entry);
    const auto& rules = ground.rules();
    const Location& at = *entry.location;
    if (rules.holds_protected(at.real) || rules.is_system_locked(at.real))
        return std::unexpected(refusal::is_protected(entry.path));
    return removal::remove(ground, at);
}

}  // namespace

removal::Removed clean_contents(const Ground& ground, const Target& target) {
    const std::string& path = target.path;
    if (path.size() < 2 || !path.ends_with("/*")) return std::unexpected(refusal::not_contents_pattern(path));
    const std::string folder = path.substr(0, path.size() - 2);
    if (!paths::is_absolute(folder) || paths::has_nul(folder)) return std::unexpected(refusal::not_contents_pattern(path));

    // Emptying a folder must not reach protected data through the folder itself: the folder
    // may not hold it, nor lie in a protected place (the thumbnail folder's entries are
    // removed without a tier test of their own).
    auto judged = guard::judge(ground, Target{folder, std::nullopt, 0});
    const auto& rules = ground.rules();
    bool refused = judged.holds_protected || judged.tier == Tier::red;
    if (target.location) {
        const std::string real = target.location->folder_real();
        refused = refused || rules.holds_protected(real) || rules.classify(real) == Tier::red;
    }
    if (refused) return std::unexpected(refusal::is_protected(path));
    if (!target.location && target.unreached == ENOENT) return std::unexpected(listing_failed(folder, ENOENT));
    auto inside = guard::acting_on(target, true);
    if (!inside) return std::unexpected(std::move(inside.error()));

    const Location& at = **inside;
    // Nothing of the folder goes while another disk is mounted anywhere inside it.
    const std::string actual = paths::parent(at.actual).value_or("/");
    if (auto refused = removal::no_mount_inside(folder, actual, removal::Mounts::below); !refused) return refused;
    auto names = scan::fs_util::names_at(at.parent.get());
    if (!names) return std::unexpected(listing_failed(folder, names.error()));
    const bool quicklook = is_quicklook(at);
    for (const auto& name : *names) {
        struct stat status {};
        if (::fstatat(at.parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone already, as asked
            return std::unexpected(removal::explain_io(errno));
        }
        std::string shown = paths::join(folder, name);
        Target entry{shown, at.sibling(name, status, shown), 0};
        if (auto removed = remove_entry(ground, entry, quicklook); !removed) return removed;
    }
    return {};
}

}  // namespace clean::contents
