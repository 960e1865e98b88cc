#include "clean/contents.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "clean/refusals.h"
#include "core/paths.h"
#include "fs/fs_util.h"

namespace clean::contents {

removal::Removed clean_contents(const Ground& ground, const Cleared& cleared) {
    const std::string& path = cleared.path();
    const std::string folder = path.substr(0, path.size() - 2);
    const Location& at = cleared.at();
    // Nothing of the folder goes while another disk is mounted anywhere inside it.
    const std::string actual = paths::parent(at.actual).value_or("/");
    if (auto refused = removal::no_mount_inside(folder, actual, removal::Mounts::below); !refused) return refused;
    auto names = fs::util::names_at(at.parent.get());
    if (!names) return std::unexpected(refusal::unlistable(folder, names.error()));
    const bool thumbnails = policy::is_thumbnail_folder(at);
    for (const auto& name : *names) {
        struct stat status {};
        if (::fstatat(at.parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone already, as asked
            return std::unexpected(removal::explain_io(errno));
        }
        std::string shown = paths::join(folder, name);
        auto entry = policy::contents_entry(ground, Target{shown, at.sibling(name, status, shown), 0}, thumbnails);
        if (!entry) return std::unexpected(std::move(entry.error()));
        if (auto removed = removal::remove(ground, *entry); !removed) return removed;
    }
    return {};
}

}  // namespace clean::contents
