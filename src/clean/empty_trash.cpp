#include "clean/empty_trash.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "clean/refusals.h"
#include "core/files.h"
#include "fs/walk.h"
#include "platform/home.h"

namespace clean::empty_trash {
namespace {

std::string owner_text(uid_t uid) {
    if (uid == 0) return "the system";
    return fmt::format("another user on this Mac (id {})", uid);
}

// The first entry below a Trash item that belongs to someone else: every folder before what
// it holds, links never followed, unreadable entries skipped.
struct OwnerSearch : fs::walk::Visitor {
    explicit OwnerSearch(uid_t u) : user(u) {}
    uid_t user;
    std::optional<uid_t> found;

    bool compared(const struct stat& status) {
        if (status.st_uid != user) found = status.st_uid;
        return !found;
    }
    bool compared_at(int folder, std::string_view name) {
        struct stat status {};
        return ::fstatat(folder, name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0 || compared(status);
    }

    bool file(int folder, std::string_view name, platform::EntryType, const struct stat* status) override {
        return status ? compared(*status) : compared_at(folder, name);
    }
    bool entered(int, std::string_view, int folder) override {
        struct stat status {};
        return ::fstat(folder, &status) != 0 || compared(status);
    }
    // A folder that cannot be opened still has an owner: often the very one that blocks.
    bool unopenable(int parent, std::string_view name, int) override { return compared_at(parent, name); }
};

}  // namespace

removal::Account delete_trash_item(const Ground& ground, const Cleared& cleared, account::Watch* watch) {
    auto removed = removal::remove(ground, cleared, watch);
    if (account::whole(removed) || account::partly(removed)) return removed;
    // Nothing went, for who may remove it: in the Trash, Finder can take it with the password.
    const bool went_past = removed.stayed.foreign + removed.stayed.locked > 0 && removed.stop.empty();
    if (!went_past && removed.refused != removal::explain_io(EACCES)) return removed;
    auto owner = foreign_owner_at(cleared.at().parent.get(), cleared.at().name);
    if (!owner) {
        removed.refused = refusal::trash_blocked();
        return removed;
    }
    removed.refused = fmt::format(
        "Owned by {}, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately "
        "never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your "
        "password.",
        *owner);
    return removed;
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
    files::Fd fd(::openat(folder, item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    OwnerSearch search(user);
    fs::walk::walk(folder, item, std::move(fd), search);
    if (!search.found) return std::nullopt;
    return owner_text(*search.found);
}

}  // namespace clean::empty_trash
