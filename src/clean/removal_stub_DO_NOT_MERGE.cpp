// DO NOT MERGE: stand-ins for the removal primitives and the sources' clean functions, which
// another branch implements. They let this branch build and test its routes; delete this file
// when merging that branch (its real definitions clash with these on purpose).
//
// `remove`, `explain_io` and `delete_green` behave as the real ones must, so the routes can be
// tested here; the others answer STUB_SENTENCE, which tests read as "not built yet".
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "clean/removal.h"
#include "scan/app_datacaches.h"
#include "scan/docker.h"
#include "scan/sandbox_caches.h"
#include "scan/snapshots.h"

namespace {

constexpr const char* STUB_SENTENCE = "stub: not built on this branch";

// Empties the folder open at `fd` (taken over); answers 0 or the first error number.
int empty_folder(int fd) {
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        int error = errno;
        ::close(fd);
        return error;
    }
    int failure = 0;
    while (dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = failure ? failure : errno;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            int child = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                failure = failure ? failure : errno;
                continue;
            }
            if (int error = empty_folder(child)) {
                failure = failure ? failure : error;
                continue;
            }
            if (::unlinkat(::dirfd(folder), entry->d_name, AT_REMOVEDIR) != 0) failure = failure ? failure : errno;
        } else if (::unlinkat(::dirfd(folder), entry->d_name, 0) != 0) {
            failure = failure ? failure : errno;
        }
    }
    ::closedir(folder);
    return failure;
}

}  // namespace

namespace clean::removal {

std::string explain_io(int error_number) {
    switch (error_number) {
        case EPERM:
        case EACCES:
            return "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your "
                   "password: open the Trash in Finder and empty it there.";
        case ENOENT: return "Already gone. Something else removed it first.";
        case ENOTEMPTY: return "Something is still writing to this folder. Quit the app that owns it and try again.";
        default:
            return fmt::format("Couldn't remove it: {} (os error {})", std::system_category().message(error_number),
                               error_number);
    }
}

Removed remove(std::string_view path) {
    std::string item(path);
    struct stat status {};
    if (::lstat(item.c_str(), &status) != 0) return std::unexpected(explain_io(errno));
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(item.c_str()) != 0) return std::unexpected(explain_io(errno));
        return {};
    }
    int fd = ::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(explain_io(errno));
    if (int error = empty_folder(fd)) return std::unexpected(explain_io(error));
    if (::rmdir(item.c_str()) != 0) return std::unexpected(explain_io(errno));
    return {};
}

Removed docker_prune(const std::array<std::string_view, 3>&) { return std::unexpected(std::string(STUB_SENTENCE)); }

Removed delete_green(const safety::tiers::Tiers& tiers, std::string_view path) {
    if (path == "docker://build-cache") return docker_prune({"builder", "prune", "-f"});
    if (path == "docker://dangling-images") return docker_prune({"image", "prune", "-f"});
    if (tiers.classify(path) != safety::tiers::Tier::green)
        return std::unexpected(fmt::format("Refused: {} is not green junk", path));
    if (tiers.is_in_trash(path))
        return std::unexpected(fmt::format("Refused: {} is in the Trash, which needs Empty Trash confirmation", path));
    return remove(path);
}

}  // namespace clean::removal

namespace scan::app_datacaches {
clean::removal::Removed clean_app(const safety::tiers::Tiers&, std::string_view) {
    return std::unexpected(std::string(STUB_SENTENCE));
}
}  // namespace scan::app_datacaches

namespace scan::sandbox_caches {
clean::removal::Removed clean_contents(const safety::tiers::Tiers&, std::string_view) {
    return std::unexpected(std::string(STUB_SENTENCE));
}
}  // namespace scan::sandbox_caches

namespace scan::snapshots {
clean::removal::Removed delete_snapshot(std::string_view) { return std::unexpected(std::string(STUB_SENTENCE)); }
}  // namespace scan::snapshots

namespace scan::docker {
std::optional<std::string> docker_bin() { return std::nullopt; }
namespace testing {
void set_candidates(std::span<const std::string>) {}
}  // namespace testing
}  // namespace scan::docker
