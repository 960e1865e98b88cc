#include "clean/trasher.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "clean/copies.h"
#include "clean/refusals.h"
#include "core/paths.h"
#include "fs/removable.h"
#include "fs/util.h"
#include "platform/entry_status.h"
#include "platform/trash.h"
#include "scripts.h"
#include "sysbin.h"

namespace clean::trasher {
namespace {

using namespace std::chrono_literals;
using removal::Removed;

// Finder answers at once; the first use may wait for the user to allow automation.
constexpr auto FINDER_LIMIT = 120s;

// The entry judged no longer sits at its name in its folder.
bool left(const Location& at) {
    struct stat status {};
    if (::fstatat(at.parent.get(), at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return !at.entry || fs::open::identity_of(status) != fs::open::identity_of(*at.entry);
}

// Something else took the entry away since the last look: its name is free in its folder.
bool gone(const Location& at) {
    struct stat status {};
    return ::fstatat(at.parent.get(), at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Finder moves the item and remembers where it came from. It can only be given a path:
// success counts only when the judged entry has really left its folder.
bool finder_moved(const Location& at) {
    auto command = sysbin::cmd("osascript");
    for (auto line : scripts::FINDER_TRASH_LINES) command.arg("-e").arg(std::string(line));
    command.arg(at.actual);
    auto output = sysbin::run(command, FINDER_LIMIT);
    return output && output->success() && left(at);
}

// Finder picks the name itself: the item is found in the home folder's Trash by what it is,
// never by what it was called.
std::string landed_name(const Ground& ground, const Location& at) {
    if (!at.entry || ground.home() < 0) return {};
    auto trash = fs::open::open_below(ground.home(), ".Trash");
    if (!trash) return {};
    const auto wanted = fs::open::identity_of(*at.entry);
    for (const auto& name : fs::util::names_at(trash->get()).value_or(std::vector<std::string>{})) {
        struct stat status {};
        if (::fstatat(trash->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (fs::open::identity_of(status) == wanted) return name;
    }
    return {};
}

// The entry is still the one judged, and the move's first check passes as things are now.
Removed unless_same(const Ground& ground, const Location& at) {
    switch (confirm(ground, at)) {
        case Still::changed: return std::unexpected(refusal::changed(at.shown));
        case Still::gone: return std::unexpected(refusal::already_gone());
        case Still::same: break;
    }
    return first_check(removal::mount_points_for(at), platform::trash_file_system(), at);
}

// Why the user's own move cannot take the entry out of its folder: the folder must let the
// user remove it, and a folder moved must let the user write it too (its ".." changes with
// it). Nothing when it can, or when its status cannot be read (the move then finds out).
std::optional<std::string> unmovable(const Location& at) {
    platform::EntryStatus folder, entry;
    if (!platform::status_of(at.parent.get(), folder) || !platform::status_at(at.parent.get(), at.name.c_str(), entry))
        return std::nullopt;
    const auto user = fs::removable::current_user();
    const auto rights = fs::removable::rights_in(user, folder);
    auto fate = fs::removable::fate_of(user, rights, entry);
    if (fate == fs::removable::Fate::goes && S_ISDIR(entry.st.st_mode) &&
        !fs::removable::rights_in(user, entry).may_remove)
        fate = entry.st.st_uid != user.uid ? fs::removable::Fate::foreign : fs::removable::Fate::locked;
    switch (fate) {
        case fs::removable::Fate::goes: return std::nullopt;
        case fs::removable::Fate::foreign:
            return refusal::left_to_others(fs::removable::other_owner(user, rights, entry.st.st_uid));
        case fs::removable::Fate::locked: break;
    }
    return refusal::left_to_others(std::nullopt);
}

}  // namespace

Removed first_check(const removal::MountPoints& points, const std::optional<platform::FileSystem>& trash,
                    const Location& at) {
    if (auto carried = removal::unmounted(points, at); !carried) return carried;
    if (trash && platform::file_system_of(at.parent.get()) != *trash)
        return std::unexpected(refusal::other_disk_than_trash(at.shown));
    if (auto kept = unmovable(at)) return std::unexpected(std::move(*kept));
    return {};
}

Trashed move_to_trash(const Ground& ground, const Cleared& cleared) {
    const Location& at = cleared.at();
    between(at);
    if (auto ok = unless_same(ground, at); !ok) return std::unexpected(std::move(ok.error()));
    if (auto kept = copies::last_copy_refusal(cleared.keeps(), cleared.path(), &at)) return std::unexpected(std::move(*kept));
    if (finder_moved(at)) return landed_name(ground, at);
    // Finder took its time, or answered without moving it: the entry is judged again.
    if (auto ok = unless_same(ground, at); !ok) return std::unexpected(std::move(ok.error()));
    confirmed(at);
    auto moved = platform::move_to_trash(platform::TrashItem{at.parent.get(), at.name, at.actual});
    if (!moved) return std::unexpected(gone(at) ? refusal::already_gone() : std::move(moved.error()));
    auto name = paths::file_name(*moved);
    return name ? std::string(*name) : std::string();
}

}  // namespace clean::trasher
