/*
 * Finds app bundles under a set of root folders and records a stamp that later tells whether
 * anything it saw has changed. find opens each root and hands it to RootWalk, which lists folders
 * level by level, reopening each from its root by name steps. It keeps every ".app" entry without
 * entering it and queues subfolders up to a depth limit and a name limit. Each root, folder,
 * bundle and bundle Info.plist gets a Mark: its identity, type, size and modification time, or the
 * error from reading it. Stamp::still_holds reads every mark again by path and holds only if the
 * walk was settled and no mark differs.
 */
#include "uninstall/app_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/files.h"
#include "core/paths.h"
#include "fs/open.h"
#include "fs/walk.h"
#include "platform/folder_reader.h"
#include "platform/mounts.h"

namespace uninstall::app_folders {
namespace {

bool bundle_name(std::string_view name) { return paths::extension(name) == std::optional<std::string_view>("app"); }

// A failed call that leaves errno at 0 still gets a nonzero error, so the mark is never taken for
// a successful read.
Mark mark_from(std::string path, int rc, const struct stat& status) {
    Mark mark{.path = std::move(path)};
    if (rc != 0) {
        mark.error = errno != 0 ? errno : EIO;
        return mark;
    }
    mark.dev = status.st_dev;
    mark.ino = status.st_ino;
    mark.type = status.st_mode & S_IFMT;
    mark.size = status.st_size;
    mark.modified = status.st_mtim;
    return mark;
}

Mark mark_of_fd(std::string path, int fd) {
    struct stat status {};
    // Cleared so that mark_from can tell whether the failed call set errno.
    errno = 0;
    int rc = ::fstat(fd, &status);
    return mark_from(std::move(path), rc, status);
}

Mark mark_at(std::string path, int folder, const std::string& name, int flags) {
    struct stat status {};
    errno = 0;
    int rc = ::fstatat(folder, name.c_str(), &status, flags);
    return mark_from(std::move(path), rc, status);
}

// The same entry read again by its path, as the walk read it.
Mark again(const Mark& mark, bool follow) {
    struct stat status {};
    errno = 0;
    // A path with a NUL byte would be cut short by the C call and name another file, so it becomes
    // an EINVAL mark instead.
    int rc = paths::has_nul(mark.path) ? (errno = EINVAL, -1)
             : follow                  ? ::stat(mark.path.c_str(), &status)
                                       : ::lstat(mark.path.c_str(), &status);
    return mark_from(mark.path, rc, status);
}

bool all_hold(const std::vector<Mark>& marks, bool follow) {
    for (const auto& mark : marks) {
        if (!(again(mark, follow) == mark)) return false;
    }
    return true;
}

bool settled_before(const std::vector<Mark>& marks, const timespec& began) {
    return std::all_of(marks.begin(), marks.end(), [&](const Mark& mark) {
        // Error marks always count. Otherwise the modification second must be strictly below the
        // start second minus SETTLED_SECONDS: with a start at second 1000 and a setting of 2,
        // second 997 counts and 998 does not.
        return mark.error != 0 || mark.modified.tv_sec < began.tv_sec - SETTLED_SECONDS;
    });
}

// A folder below the root, named by the steps that lead to it from there.
struct Pending {
    // Entry names from the root down, empty for the root itself; reopen follows them one at a
    // time.
    std::vector<std::string> steps;
    std::string path;
};

// The folder the steps lead to from the root, each opened as the walks open folders: never
// through a link, never onto another file system.
files::Fd reopen(int root, const Pending& folder, const platform::FileSystem& within) {
    // The root is duplicated so that reassigning fd never closes the walk's root. A failed dup or
    // step leaves fd invalid and stops the loop.
    files::Fd fd(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (const auto& step : folder.steps) {
        if (!fd.valid()) break;
        fd = fs::walk::open_subfolder(fd.get(), step.c_str(), within);
    }
    return fd;
}

class RootWalk {
public:
    RootWalk(Found& found, int root, const platform::FileSystem& within)
        : found_(found), root_(root), within_(within) {}

    void walk(const std::string& root_path) {
        // Each pass lists every folder at one depth and collects the folders of the next depth.
        std::vector<Pending> level = {{{}, root_path}};
        for (std::size_t depth = 0; !level.empty() && !stopped_; ++depth) {
            std::vector<Pending> next;
            for (const auto& folder : level) {
                if (stopped_) break;
                files::Fd fd = reopen(root_, folder, within_);
                if (!fd.valid()) continue;  // gone or no longer a folder: its parent's mark has moved
                // Depth 0 is the root, whose mark find has already recorded.
                if (depth > 0) found_.stamp.folders.push_back(mark_of_fd(folder.path, fd.get()));
                // A folder at DEEPEST_FOLDER is still searched for bundles, but its subfolders are
                // not queued.
                list(fd.get(), folder, depth < DEEPEST_FOLDER ? &next : nullptr);
            }
            level = std::move(next);
        }
    }

private:
    void list(int fd, const Pending& folder, std::vector<Pending>* next) {
        platform::FolderReader reader(fd, buffer_);
        std::string_view name;
        platform::EntryType type;
        while (reader.next(name, type)) {
            // Counts every entry of this root, bundle or not. The first entry past MOST_NAMES
            // stops the whole walk and marks the result incomplete.
            if (++names_ > MOST_NAMES) {
                stopped_ = true;
                found_.complete = false;
                return;
            }
            const std::string entry(name);
            std::string path = paths::join(folder.path, entry);
            if (bundle_name(entry)) {
                found_.stamp.bundles.push_back(mark_at(path, fd, entry, AT_SYMLINK_NOFOLLOW));
                // Read through links. A missing Info.plist gives an error mark, and still_holds
                // then compares only that error.
                found_.stamp.infos.push_back(mark_at(paths::join(path, "Contents/Info.plist"), fd,
                                                     entry + "/Contents/Info.plist", 0));
                found_.bundles.push_back(std::move(path));
            } else if (next && (type == platform::EntryType::folder || type == platform::EntryType::unknown)) {
                auto steps = folder.steps;
                steps.push_back(entry);
                next->push_back({std::move(steps), std::move(path)});
            }
        }
    }

    Found& found_;
    int root_;
    platform::FileSystem within_;
    // Shared by the FolderReader of every listing in this walk.
    std::vector<char> buffer_;
    std::size_t names_ = 0;
    bool stopped_ = false;
};

}  // namespace

bool Mark::operator==(const Mark& other) const {
    // Two error marks match when their error numbers do; an error mark never matches a successful
    // read.
    if (error != 0 || other.error != 0) return error == other.error;
    return dev == other.dev && ino == other.ino && type == other.type && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool Stamp::still_holds() const {
    // Roots and Info.plist files are read again through links, and folders and bundles without, as
    // the walk first read them. An unsettled stamp never holds.
    return settled && all_hold(roots, true) && all_hold(folders, false) && all_hold(bundles, false) &&
           all_hold(infos, true);
}

Found find(std::span<const std::string> roots) {
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME, &began);
    Found found;
    for (const auto& root : roots) {
        auto opened = fs::open::open_start(root);
        if (!opened) {
            // Marked as the check will read it: missing, or something that is no folder.
            found.stamp.roots.push_back(again(Mark{.path = root}, true));
            continue;
        }
        // Marked from the opened descriptor, so the mark describes the folder that is actually
        // walked.
        found.stamp.roots.push_back(mark_of_fd(root, opened->get()));
        RootWalk(found, opened->get(), platform::file_system_of(opened->get())).walk(root);
    }
    const auto& stamp = found.stamp;
    found.stamp.settled = settled_before(stamp.roots, began) && settled_before(stamp.folders, began) &&
                          settled_before(stamp.bundles, began) && settled_before(stamp.infos, began);
    return found;
}

}  // namespace uninstall::app_folders
