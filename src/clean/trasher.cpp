#include "clean/trasher.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "clean/guard.h"
#include "clean/scripts.h"
#include "core/paths.h"
#include "platform/trash.h"
#include "sysbin.h"

namespace clean::trasher {
namespace {

using namespace std::chrono_literals;
using removal::Removed;

// Finder answers at once; the first use may wait for the user to allow automation.
constexpr auto FINDER_LIMIT = 120s;

Removed refuse(std::string_view pattern, std::string_view path) {
    return std::unexpected(fmt::format(fmt::runtime(pattern), path));
}

bool gone(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// Finder moves the item and remembers where it came from. Success counts only when the
// item has really left its place.
bool finder_moved(const std::string& target) {
    auto command = sysbin::cmd("osascript");
    for (auto line : scripts::FINDER_TRASH_LINES) command.arg("-e").arg(std::string(line));
    command.arg(target);
    auto output = sysbin::run(command, FINDER_LIMIT);
    return output && output->success() && gone(target);
}

}  // namespace

Removed delete_manual(const safety::tiers::Tiers& tiers, std::string_view path, bool confirmed) {
    if (auto ok = guard::usable(path); !ok) return ok;
    if (!confirmed) return refuse("Refused: deleting without the Trash requires explicit confirmation", path);
    if (auto ok = guard::check_picked(tiers, path); !ok) return ok;
    auto where = guard::locate(path);
    auto judged = guard::judge(tiers, where);
    if (judged.system_locked) return refuse("Refused: {} is part of macOS and can't be removed", path);
    if (judged.in_trash_any) return refuse("Refused: {} is in the Trash, which needs Empty Trash confirmation", path);
    return removal::remove(where.resolved);
}

Removed do_trash(const safety::tiers::Tiers& tiers, std::string_view path) {
    if (auto ok = guard::check(tiers, path); !ok) return ok;
    auto where = guard::locate(path);
    if (guard::judge(tiers, where).in_trash_any) return refuse("Refused: {} is already in the Trash", path);
    // A path that climbs out of a folder is treated as part of macOS everywhere.
    if (paths::has_dotdot(path)) return refuse("Refused: {} is part of macOS and can't be removed", path);
    if (finder_moved(where.resolved)) return {};
    auto moved = platform::move_to_trash(where.resolved);
    if (!moved) return std::unexpected(moved.error());
    return {};
}

}  // namespace clean::trasher
