/*
 * Measures disk use and lists folders, for paths or for names inside an open folder. Entry points
 * reject names with a NUL (the *_at forms also reject empty names and names with a slash). measure
 * and weigh then take the entry's status without following links. A non-folder gives its own
 * allocated bytes, while a folder is opened, checked against that status and walked on the pool or
 * by a Sizer on this thread. Weighing adds, through fs::removable, what the current user's own
 * removal would leave. listing_of packs a folder's names into one NUL-separated string that
 * children and names_at turn into strings.
 */
#include "fs/util.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/errors.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/pool.h"
#include "fs/size.h"
#include "fs/walk.h"
#include "platform/entry_status.h"

namespace fs::util {
namespace {

using fs::size::allocated;

// The folder `name` inside `base` (a folder descriptor, or AT_FDCWD with a path) opened for
// the walk, checked to be the very entry whose status was taken.
files::Fd open_walked(int base, const std::string& name, const struct stat& st) {
    files::Fd fd(openat(base, name.c_str(), fs::walk::FOLDER_FLAGS));
    if (!fd.valid()) return fd;
    struct stat opened;
    // Between the status call and openat the name could be replaced; matching device and inode
    // makes the walk start only from the entry already seen, otherwise the descriptor is closed
    // and the caller reports 0.
    if (fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) fd.close();
    return fd;
}

// The size of `name` inside `base`: the walk starts from the very entry whose status was taken.
std::uint64_t measure(int base, std::string name, Threads threads) {
    struct stat st;
    if (fstatat(base, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    // Anything but a folder, a link included, counts only its own blocks, e.g. 8 blocks give 4096
    // bytes.
    if (!S_ISDIR(st.st_mode)) return allocated(st);
    files::Fd fd = open_walked(base, name, st);
    if (!fd.valid()) return 0;
    if (threads == Threads::pool) return fs::pool::size_of_tree(base, std::move(name), std::move(fd));
    fs::size::Sizer sizer;
    // With no user set, the Sizer only adds up regular files' allocated bytes.
    fs::walk::walk(base, std::move(name), std::move(fd), sizer);
    return sizer.total;
}

// The status of the folder the entry `name` of `base` lies in.
bool folder_status(int base, const std::string& name, platform::EntryStatus& out) {
    // With a folder descriptor the entry lies directly in it, since these names hold no slash.
    if (base != AT_FDCWD) return platform::status_of(base, out);
    // When the path has no parent part, an absolute path falls back to "/" and a relative one to
    // ".", so a bare "x" is judged by the current folder.
    const std::string folder = paths::parent(name).value_or(paths::is_absolute(name) ? "/" : ".");
    return platform::status_at(AT_FDCWD, folder.c_str(), out, true);
}

// `measure` with what stays of it for `user`.
removable::Measured weigh(int base, std::string name, Threads threads, const removable::User& user) {
    platform::EntryStatus entry;
    if (!platform::status_at(base, name.c_str(), entry)) return {};
    const struct stat& st = entry.st;
    // A non-folder's fate comes from the folder holding it, just as entries in a walk take the
    // rights of the folder being listed.
    if (!S_ISDIR(st.st_mode)) {
        removable::Measured out{allocated(st), {}};
        platform::EntryStatus folder;
        // When the holding folder's status cannot be read, all the bytes count as going and
        // nothing stays.
        if (!folder_status(base, name, folder)) return out;
        const auto rights = removable::rights_in(user, folder);
        const auto fate = removable::fate_of(user, rights, entry);
        if (fate != removable::Fate::goes)
            out.stays.add(fate, S_ISREG(st.st_mode) ? out.bytes : 0, removable::other_owner(user, rights, st.st_uid));
        return out;
    }
    files::Fd fd = open_walked(base, name, st);
    if (!fd.valid()) return {};
    if (threads == Threads::pool) return fs::pool::measure_tree(base, std::move(name), std::move(fd), user);
    fs::size::Sizer sizer;
    sizer.user = &user;
    fs::walk::walk(base, std::move(name), std::move(fd), sizer);
    // The folder itself never appears among what stays; the tally covers only entries below it.
    return {sizer.total, sizer.stays};
}

}  // namespace

std::uint64_t size_of(std::string_view path, Threads threads) {
    if (paths::has_nul(path)) return 0;
    return measure(AT_FDCWD, std::string(path), threads);
}

std::uint64_t size_at(int folder, std::string_view name, Threads threads) {
    // The name must be one component of the folder, so nothing outside it is reached; an empty
    // name gives 0.
    if (paths::has_nul(name) || name.empty() || name.find('/') != std::string_view::npos) return 0;
    return measure(folder, std::string(name), threads);
}

removable::Measured measure_at(int folder, std::string_view name, Threads threads) {
    if (paths::has_nul(name) || name.empty() || name.find('/') != std::string_view::npos) return {};
    // The user's ids are read once here and shared by every entry of the walk.
    return weigh(folder, std::string(name), threads, removable::current_user());
}

removable::Measured measure_of(std::string_view path, Threads threads) {
    if (paths::has_nul(path)) return {};
    return weigh(AT_FDCWD, std::string(path), threads, removable::current_user());
}

std::uint64_t file_on_disk(std::string_view path) {
    if (paths::has_nul(path)) return 0;
    struct stat st;
    if (fstatat(AT_FDCWD, std::string(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return allocated(st);
}

Listing listing_of(int folder) {
    Listing listing;
    std::vector<char> buffer;
    platform::FolderReader reader(folder, buffer);
    std::string_view name;
    platform::EntryType type;
    while (reader.next(name, type)) {
        // at is the offset where the name will start in names, e.g. names "a" then "bc" give {0,1}
        // and {2,2}; offsets and lengths are kept in 32 bits.
        listing.entries.push_back(Listed{.at = static_cast<std::uint32_t>(listing.names.size()),
                                         .length = static_cast<std::uint32_t>(name.size()),
                                         .type = type});
        listing.names += name;
        // The NUL after each name lets name(entry).data() go straight to system calls.
        listing.names += '\0';
    }
    listing.error = reader.error();
    return listing;
}

std::expected<std::vector<std::string>, std::string> children(std::string_view folder) {
    auto opened = open_folder(folder);
    if (!opened) return std::unexpected(opened.error());
    const Listing listing = listing_of(opened->get());
    std::vector<std::string> entries;
    entries.reserve(listing.entries.size());
    for (const auto& entry : listing.entries) entries.push_back(paths::join(folder, listing.name(entry)));
    return entries;
}

std::expected<std::vector<std::string>, int> names_at(int folder) {
    // Listed afresh from the start, also when the descriptor was read before.
    files::Fd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::unexpected(errno);
    const Listing listing = listing_of(fd.get());
    // A listing that broke off is no listing: whoever empties the folder would leave the rest.
    if (listing.error != 0) return std::unexpected(listing.error);
    std::vector<std::string> names;
    names.reserve(listing.entries.size());
    for (const auto& entry : listing.entries) names.emplace_back(listing.name(entry));
    return names;
}

std::expected<files::Fd, std::string> open_folder(std::string_view folder) {
    // A path with a NUL is never passed to open; it is reported as EINVAL, since errno would say
    // nothing about it.
    files::Fd fd(paths::has_nul(folder) ? -1 : ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        int error = paths::has_nul(folder) ? EINVAL : errno;
        return std::unexpected(fmt::format("Couldn't read {}: {}", text::lossy(folder), friendly(error)));
    }
    return fd;
}

std::uint64_t file_on_disk(int folder, std::string_view name) {
    if (paths::has_nul(name)) return 0;
    struct stat st;
    if (fstatat(folder, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return allocated(st);
}

bool exists(std::string_view path) {
    struct stat st;
    // Unlike the size functions, stat follows links here, so a link to a missing target counts as
    // absent.
    return !paths::has_nul(path) && stat(std::string(path).c_str(), &st) == 0;
}

bool is_folder(std::string_view path) {
    struct stat st;
    return !paths::has_nul(path) && stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string friendly(int error_number) {
    // Only ENOENT, EACCES and EPERM get fixed texts; every other number goes to errors::os_text.
    if (error_number == ENOENT) return "not present on this Mac";
    if (error_number == EACCES || error_number == EPERM) return "macOS denied permission";
    return errors::os_text(error_number);
}

}  // namespace fs::util
