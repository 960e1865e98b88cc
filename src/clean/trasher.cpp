#include "clean/trasher.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "clean/refusals.h"
#include "clean/scripts.h"
#include "core/errors.h"
#include "platform/trash.h"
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
    return !at.entry || scan::fs_open::identity_of(status) != scan::fs_open::identity_of(*at.entry);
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

Removed unless_same(const Ground& ground, const Location& at) {
    switch (confirm(ground, at)) {
        case Still::changed: return std::unexpected(refusal::changed(at.shown));
        case Still::gone: return std::unexpected(platform::move_failure(at.shown, errors::os_text(ENOENT)));
        case Still::same: break;
    }
    return {};
}

}  // namespace

Removed move_to_trash(const Ground& ground, const Cleared& cleared) {
    const Location& at = cleared.at();
    between(at);
    if (auto ok = unless_same(ground, at); !ok) return ok;
    if (finder_moved(at)) return {};
    // Finder took its time, or answered without moving it: the entry is judged again.
    if (auto ok = unless_same(ground, at); !ok) return ok;
    auto moved = platform::move_to_trash(platform::TrashItem{at.parent.get(), at.name, at.actual});
    if (!moved) return std::unexpected(moved.error());
    return {};
}

}  // namespace clean::trasher
