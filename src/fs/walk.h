#pragma once
// A walk down a folder tree on open folder descriptors: iterative, never following a link
// below its root, never entering another file system mounted below it, and holding a
// bounded number of descriptors however deep the tree is. Sizing, removal, the looks into
// Trash items and the searches for package folders, app caches and named screenshots all
// walk through here.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files.h"
#include "platform/folder_reader.h"
#include "platform/mounts.h"

namespace fs::walk {

// Opening a folder to walk: never through a link.
inline constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// What the walk tells its user. Every name is one component, NUL-terminated, valid only for
// the call. Each folder's entries are all listed (`file` for every entry that is not a
// folder, then `listed`) before any of its subfolders is walked. Answering false stops the
// walk at once, except from `enter`, where it passes one folder by.
class Visitor {
public:
    virtual ~Visitor() = default;
    // An entry that is not a folder, in the folder open at `folder`. `type` is regular,
    // other, or unknown (its status could not be read); `status` is the entry's own status
    // when the walk already took it, else null.
    virtual bool file(int folder, std::string_view name, platform::EntryType type, const struct stat* status) = 0;
    // Whether to walk into the subfolder `name` of the folder open at `parent`, asked before
    // it is opened; `depth` is its level below the walk's root, whose own subfolders are at 1
    // (in a shared walk, the root of the part this walk holds). A folder refused is never
    // opened, and nothing else is told of it.
    virtual bool enter(int /*parent*/, std::string_view /*name*/, std::size_t /*depth*/) { return true; }
    // The subfolder `name` of `parent` is open at `folder`, before any of its entries is listed.
    virtual bool entered(int /*parent*/, std::string_view /*name*/, int /*folder*/) { return true; }
    // Every entry of the folder open at `folder` has been listed.
    virtual bool listed(int /*folder*/) { return true; }
    // The listing of the folder open at `folder` broke off with this error number: the
    // entries given so far are not all it holds. Comes before `listed`.
    virtual bool unlisted(int /*folder*/, int /*error*/) { return true; }
    // A subfolder could not be opened as a folder; `error` is the system's error number
    // (ELOOP or ENOTDIR when it is no longer a folder, EXDEV when another file system is
    // mounted there: the walk never enters one).
    virtual bool unopenable(int /*parent*/, std::string_view /*name*/, int /*error*/) { return true; }
    // A subfolder and everything below it have been walked; `parent` is open.
    virtual bool left(int /*parent*/, std::string_view /*name*/) { return true; }
    // Part of the tree can no longer be reached where it was (a folder on the way was moved
    // while the walk had it closed); the walk goes on with what it still reaches.
    virtual bool lost() { return true; }
};

// Lets a walk share its tree with other threads. Before each subfolder the walk asks
// whether anyone waits for work; when so, it hands over about half of the subfolders still
// waiting in the shallowest folder it holds open.
class Splitter {
public:
    virtual ~Splitter() = default;
    // Whether another thread waits for work.
    virtual bool wanted() = 0;
    // Hands over work waiting above this walk's root, when the splitter holds any.
    virtual bool share_outer() { return false; }
    // Takes over the subfolders `names` (each ended by a NUL) of the folder open at `folder`,
    // whose descriptor stays the walk's. False when it cannot; the walk then keeps them.
    virtual bool take(int folder, std::string names) = 0;
};

// The paths of the folders on a walk's way down, for a visitor that tells what it finds by
// path: the root's first, then one for each depth, set by `going_into` for every folder
// `enter` lets in. Kept by depth, it stays right when the walk leaves folders without
// telling (`lost`).
struct Trail {
    std::vector<std::string> folders;

    explicit Trail(std::string root) : folders{std::move(root)} {}
    // The path of the subfolder `name` of the folder at `depth - 1`.
    std::string below(std::string_view name, std::size_t depth) const;
    // The walk goes into the subfolder at `depth` whose path is `path`.
    void going_into(std::string path, std::size_t depth);
    // The folder whose entries are being listed.
    const std::string& here() const { return folders.back(); }
};

// How a walk runs beside others.
struct Sharing {
    Splitter* splitter = nullptr;
    // The listing buffer, reused from walk to walk on one thread; null for one of its own.
    std::vector<char>* buffer = nullptr;
    // Folders the walk keeps open at once; 0 for its own share of the descriptor limit.
    std::size_t descriptors = 0;
    // The file system the walk stays on, when the caller knows it; else the root's.
    const platform::FileSystem* within = nullptr;
};

// Opens the subfolder `name` of the folder open at `parent`, which lies on `within`, as a
// walk does: never through a link, never into another file system (EXDEV). Holds nothing,
// with errno set, when it cannot.
files::Fd open_subfolder(int parent, const char* name, const platform::FileSystem& within);

// Walks the folder open at `root` (closed by the walk). The root is
// `root_name` relative to the folder open at `base` (or AT_FDCWD with a path), through
// which the walk reaches it again after it had to close it. Answers false when the visitor
// stopped the walk.
bool walk(int base, std::string root_name, files::Fd root, Visitor& visitor);
bool walk(int base, std::string root_name, files::Fd root, Visitor& visitor, const Sharing& sharing);

// The position in `names` (subfolder names, each ended by a NUL) from which the names
// after `from` are split off: about half of them, at a name's start; npos when there is
// nothing to split off (with `keep_one`, the first name stays).
std::size_t split_point(const std::string& names, std::size_t from, bool keep_one);

}  // namespace fs::walk
