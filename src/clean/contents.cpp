#include "clean/contents.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "clean/refusals.h"
#include "core/paths.h"
#include "fs/util.h"

namespace clean::contents {
namespace {

// One entry as the listing found it: what is judged, and what its act must still find.
struct Found {
    std::string name;
    struct stat status;
};

Decision judged(const Ground& ground, const Location& folder, const std::string& shown_folder, const Found& found,
                bool thumbnails) {
    std::string shown = paths::join(shown_folder, found.name);
    return policy::contents_entry(ground, Target{shown, folder.sibling(found.name, found.status, shown), 0}, thumbnails);
}

// The folder being emptied, from the root.
std::string folder_actual(const Cleared& cleared) { return paths::parent(cleared.at().actual).value_or("/"); }

}  // namespace

// Nothing of the folder goes while another disk is mounted anywhere inside it.
removal::Removed first_check(const removal::MountPoints& points, const Cleared& cleared) {
    const std::string& path = cleared.path();
    return removal::no_mount_in(points, path.substr(0, path.size() - 2), folder_actual(cleared), removal::Mounts::below);
}

removal::Account clean_contents(const Ground& ground, const Cleared& cleared, account::Watch* watch) {
    const std::string& path = cleared.path();
    const std::string folder = path.substr(0, path.size() - 2);
    const Location& at = cleared.at();
    if (auto refused = first_check(removal::mount_points_now(folder_actual(cleared)), cleared); !refused)
        return account::refused(refused.error());
    auto names = fs::util::names_at(at.parent.get());
    if (!names) return account::refused(refusal::unlistable(folder, names.error()));
    const bool thumbnails = policy::is_thumbnail_folder(at);

    // Judged all before the first goes; the clearances are let go at once, as a folder may
    // hold more entries than a process may hold folders open.
    std::vector<Found> entries;
    entries.reserve(names->size());
    for (auto& name : *names) {
        struct stat status {};
        if (::fstatat(at.parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone already, as asked
            return account::refused(removal::explain_io(errno));
        }
        Found found{std::move(name), status};
        if (auto entry = judged(ground, at, folder, found, thumbnails); !entry) return account::refused(entry.error());
        entries.push_back(std::move(found));
    }

    removal::Account emptied;
    const std::string gone = refusal::already_gone();
    std::size_t taken_first = 0;  // entries something else removed first
    for (const auto& found : entries) {
        auto entry = judged(ground, at, folder, found, thumbnails);
        if (!entry) {
            const std::string shown = paths::join(folder, found.name);
            account::merge(emptied, account::refused_at(shown, entry.error()));
            return emptied;
        }
        auto removed = removal::remove(ground, *entry, watch);
        if (!account::partly(removed) && removed.refused == gone) {  // something else took it
            ++taken_first;
            continue;
        }
        account::merge(emptied, removed);
        if (watch) watch->before = emptied.went;
        if (!removed.stop.empty()) return emptied;
    }
    // With nothing left to remove, nothing was freed.
    if (taken_first == entries.size()) return account::refused(gone);
    return emptied;
}

}  // namespace clean::contents
