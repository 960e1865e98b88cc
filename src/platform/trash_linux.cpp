// The home folder's .Trash as the Trash. Moves are renames from the held parent folder that
// refuse to replace anything (RENAME_NOREPLACE), so two items of one name both survive and no
// path is resolved again. Across file systems nothing is copied: such an item fails with the
// system's "cross-device" error, and the caller, told the Trash's file system, refuses it first.
#include "platform/trash.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/errors.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/home.h"

namespace platform {
namespace {

constexpr int MAX_NAMES = 10'000;

using files::Fd;

std::unexpected<std::string> failed(std::string_view path, std::string_view why) {
    return std::unexpected(move_failure(path, why));
}

// "name", then "name 2.ext", "name 3.ext"...
std::string candidate(std::string_view name, int n) {
    if (n == 1) return std::string(name);
    auto extension = paths::extension(name);
    if (!extension) return fmt::format("{} {}", name, n);
    std::string_view stem = name.substr(0, name.size() - extension->size() - 1);
    return fmt::format("{} {}.{}", stem, n, *extension);
}

}  // namespace

std::optional<FileSystem> trash_file_system() {
    auto home = home_folder();
    if (!home) return std::nullopt;
    Fd home_fd(::open(home->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (home_fd.get() < 0) return std::nullopt;
    Fd trash(::openat(home_fd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (trash.get() >= 0) return file_system_of(trash.get());
    // The move makes it in the home folder.
    if (errno == ENOENT) return file_system_of(home_fd.get());
    return std::nullopt;
}

std::string move_failure(std::string_view path, std::string_view why) {
    return fmt::format("Couldn't move {} to the Trash: {}", text::lossy(path), why);
}

std::expected<std::string, std::string> move_to_trash(const TrashItem& item) {
    const std::string_view path = item.path;
    if (item.parent < 0 || item.name.empty() || item.name == "." || item.name == ".." ||
        item.name.find('/') != std::string_view::npos || paths::has_nul(item.name))
        return failed(path, "it has no name");
    auto home = home_folder();
    if (!home) return failed(path, "there is no home folder");

    const int from = item.parent;
    const std::string name(item.name);
    struct stat status {};
    if (::fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return failed(path, errors::os_text(errno));

    Fd home_fd(::open(home->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (home_fd.get() < 0) return failed(path, errors::os_text(errno));
    int trash_fd = ::openat(home_fd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (trash_fd < 0 && errno == ENOENT) {
        if (::mkdirat(home_fd.get(), ".Trash", 0700) != 0 && errno != EEXIST) return failed(path, errors::os_text(errno));
        trash_fd = ::openat(home_fd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (trash_fd < 0 && (errno == ELOOP || errno == ENOTDIR)) return failed(path, "the Trash is not a real folder");
    if (trash_fd < 0) return failed(path, errors::os_text(errno));
    Fd trash(trash_fd);

    for (int n = 1; n <= MAX_NAMES; ++n) {
        std::string target = candidate(name, n);
        if (::renameat2(from, name.c_str(), trash.get(), target.c_str(), RENAME_NOREPLACE) == 0)
            return paths::join(paths::join(*home, ".Trash"), target);
        int error = errno;
        if (error == EEXIST) continue;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without RENAME_NOREPLACE: take only a name nothing holds. (EINVAL
            // also means moving a folder into itself, which the plain rename answers again.)
            struct stat taken {};
            if (::fstatat(trash.get(), target.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
            if (::renameat(from, name.c_str(), trash.get(), target.c_str()) == 0)
                return paths::join(paths::join(*home, ".Trash"), target);
            error = errno;
        }
        return failed(path, errors::os_text(error));
    }
    return failed(path, "every name for it is taken in the Trash");
}

}  // namespace platform
