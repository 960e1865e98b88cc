#include "clean/empty_trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "clean/guard.h"
#include "clean/refusals.h"
#include "core/paths.h"
#include "fs/fs_open.h"
#include "platform/home.h"

namespace clean::empty_trash {
namespace {

using removal::Removed;

std::string owner_text(uid_t uid) {
    if (uid == 0) return "the system";
    return fmt::format("another user on this Mac (id {})", uid);
}

// The contents of the folder open at `fd` (taken over), depth first, each folder's contents
// right after it; links are never followed and unreadable entries are skipped.
std::optional<uid_t> first_other_below(int fd, uid_t user) {
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<uid_t> found;
    while (!found) {
        errno = 0;
        dirent* entry = ::readdir(folder);
        if (!entry) break;
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (status.st_uid != user) {
            found = status.st_uid;
            break;
        }
        if (!S_ISDIR(status.st_mode)) continue;
        int child = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) found = first_other_below(child, user);
    }
    ::closedir(folder);
    return found;
}

}  // namespace

Removed delete_trash_item(const Ground& ground, const Target& target, bool confirmed) {
    const std::string& path = target.path;
    if (auto ok = guard::usable(path); !ok) return ok;
    if (!confirmed) return std::unexpected(refusal::empty_unconfirmed());
    if (!ground.tiers().is_in_trash(path)) return std::unexpected(refusal::not_in_trash(path));
    if (!guard::trash_is_real_folder(ground)) return std::unexpected(refusal::trash_not_real());
    if (auto ok = guard::check(ground, target); !ok) return ok;
    // Inside the Trash by its text and by where it really is.
    if (target.location && !guard::judge(ground, target).in_trash_all)
        return std::unexpected(refusal::not_in_trash(path));
    auto at = guard::acting_on(target, true);
    if (!at) return std::unexpected(std::move(at.error()));

    auto removed = removal::remove(ground, **at);
    if (removed) return {};
    std::string permission = removal::explain_io(EACCES);
    if (removed.error() != permission) return removed;
    auto owner = foreign_owner_at((*at)->parent.get(), (*at)->name);
    if (!owner) return std::unexpected(std::move(permission));
    return std::unexpected(fmt::format(
        "Owned by {}, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately "
        "never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your "
        "password.",
        *owner));
}

std::optional<std::string> foreign_owner(std::string_view path) {
    auto parent = paths::parent(path);
    auto name = paths::file_name(path);
    if (!parent || !name || paths::has_nul(path)) return std::nullopt;
    scan::fs_open::Fd folder(::open(parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return std::nullopt;
    return foreign_owner_at(folder.get(), *name);
}

std::optional<std::string> foreign_owner_at(int folder, std::string_view name) {
    auto home = platform::home_folder();
    if (!home) return std::nullopt;
    struct stat home_status {};
    if (::stat(home->c_str(), &home_status) != 0) return std::nullopt;
    const uid_t user = home_status.st_uid;

    const std::string item(name);
    struct stat status {};
    if (::fstatat(folder, item.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_uid != user)
        return owner_text(status.st_uid);
    // The item itself may be a link to a folder: that folder's entries are compared too.
    int fd = ::openat(folder, item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto other = first_other_below(fd, user);
    if (!other) return std::nullopt;
    return owner_text(*other);
}

}  // namespace clean::empty_trash
