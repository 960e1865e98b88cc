#pragma once
// Where the installed apps lie: every bundle named *.app in the application folders and the
// folders below them (a maker's folder, Utilities), found without entering a bundle, and a
// stamp of what was read that tells whether anything there has changed since.
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace uninstall::app_folders {

// The walk's bounds. Bundles are found down to four folders below a root
// (/Applications/Utilities/Adobe Creative Cloud/ACC/Creative Cloud.app); a root's folders
// are read level by level, the shallow ones first, and at most MOST_NAMES names in all, so
// that a maker's folder of many thousand support files costs a bounded time and never hides
// the apps of the levels above it.
inline constexpr std::size_t DEEPEST_FOLDER = 3;  // the root is level 0
inline constexpr std::size_t MOST_NAMES = 20'000;

// One entry as it was when it was read: which file it was (device and inode), its kind, its
// length and when its content last changed; `error` is the system's error number when it
// could not be read. (Not the status change time: Spotlight's last-used date is written on
// the bundle each time the app opens, and that changes no app.)
struct Mark {
    std::string path;
    int error = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t type = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Mark& other) const;
};

// What the walk read: each root as it is written (links followed), each folder below it as
// itself, and each bundle as itself and its Info property list (links followed). A folder's
// modification time moves with every entry added, removed or renamed in it, and an Info
// list's with every write, so an app installed, moved, removed or rewritten changes a mark.
// A file system keeps those times to a tick of its own (a few milliseconds, a second on some
// disks): a change made in the same tick as the last one before the walk would leave a mark
// as it was, so a stamp with a mark that recent is never trusted.
struct Stamp {
    std::vector<Mark> roots;
    std::vector<Mark> folders;
    std::vector<Mark> bundles;
    std::vector<Mark> infos;
    bool settled = false;  // every time read lies more than SETTLED before the walk began

    // Read again, everything is as it was (and was settled when read).
    bool still_holds() const;
};

// How long before a walk a time must lie for a change in its tick to show.
inline constexpr long SETTLED_SECONDS = 2;

struct Found {
    std::vector<std::string> bundles;  // in root order, then level by level in listing order
    Stamp stamp;
    bool complete = true;  // false when a root held more names than the walk reads
};

// Every entry named *.app below the roots (whatever it is: a folder, a link, a file), never
// entering one, never following a link below a root and never entering another file system
// mounted below one. A root that cannot be opened gives nothing (and is marked as such).
Found find(std::span<const std::string> roots);

}  // namespace uninstall::app_folders
