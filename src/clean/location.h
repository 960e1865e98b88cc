#pragma once
// Where a path really is, found once per request: its parent folder held open, reached from
// the job's home folder (or from the root) without following a link, and the entry as it was
// judged. Every removal and move acts on a location; no path's text is opened again.
#include <sys/stat.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/open.h"
#include "platform/mounts.h"
#include "safety/places.h"
#include "safety/tiers.h"

namespace clean {

using Done = std::expected<void, std::string>;

// The components joined with single separators: no doubled or trailing "/", no "."; any
// other text unchanged.
std::string canonical(std::string_view path);

// A job's footing, settled once when it starts: its rules, the mount table and the protected
// places as they really are, and its home folder resolved and opened, so a home reached through
// a link keeps working while nothing below it is followed.
class Ground {
public:
    explicit Ground(const safety::tiers::Tiers& tiers);

    // The job's rules as given.
    const safety::tiers::Tiers& tiers() const { return tiers_; }
    // The same rules with every protected place added where it really shows (safety/places.h),
    // so a folder the user protected, or a built-in protection, is protected wherever a link
    // or a mount shows it, whole or in part.
    const safety::tiers::Tiers& rules() const { return rules_; }
    // The protected places as the job found them when it started.
    const safety::places::Places& places() const { return places_; }
    // The mount table the places were found in, or the system's error number when it could not
    // be read.
    const std::expected<platform::MountTable, int>& mounts() const { return mounts_; }
    // The home folder, open; invalid when it could not be opened (`home_error` says why).
    int home() const { return home_.get(); }
    int home_error() const { return home_error_; }
    const std::string& real_home() const { return real_home_; }
    // `real` (a path with no link on it) written under the job's home folder when it lies
    // under the home's real location; unchanged otherwise.
    std::string as_home(std::string_view real) const;

private:
    safety::tiers::Tiers tiers_;
    std::string real_home_;
    fs::open::Fd home_;
    int home_error_ = 0;
    std::expected<platform::MountTable, int> mounts_;
    safety::places::Places places_;
    safety::tiers::Tiers rules_;
};

// One entry, where it really is.
struct Location {
    std::string shown;       // how the caller named it: every sentence about it shows this
    std::string real;        // where it is, written under the job's home folder: what is judged
    std::string actual;      // the same place written from the root, for what only takes a path
    bool through_link = false;  // the caller's path reaches it through a link
    bool from_home = false;     // the way starts at the home folder, else at the root
    std::vector<std::string> steps;  // the folders from there down to the parent
    fs::open::Fd parent;        // the parent folder, held open
    fs::open::Identity parent_id;
    std::string name;                // the entry's name in it
    std::optional<struct stat> entry;  // the entry's own status as judged; none when it was not there

    // Another entry of the same folder, as that folder's listing showed it.
    Location sibling(std::string_view other, const struct stat& status, std::string other_shown) const;
    // The parent folder's real location.
    std::string folder_real() const;
};

// A request's path, and where it really is.
struct Target {
    std::string path;                  // as the caller gave it
    std::optional<Location> location;  // none for a pseudo-path, or when it could not be reached
    int unreached = 0;                 // for a file path without a location: the system's reason
};

// Finds where `path` really is. Its parent is opened link-free along the path as written;
// when a link is met on the way, the parent is resolved once and its real location opened
// link-free instead (`through_link`). A path that cannot be reached so, for whatever
// reason, gets no location. Pseudo-paths, paths with a NUL byte, relative paths and paths
// with a ".." component are never located.
Target locate(const Ground& ground, std::string_view path);

// How a located entry stands right before the act.
enum class Still {
    same,     // the parent is the folder judged, reached the same way, and holds the entry judged,
              // both on the mounts the job's table showed holding them
    changed,  // something on the way, or the entry itself, is no longer what was judged, or a
              // disk was mounted at either, or above them, after the job read its places
    gone,     // the entry is no longer there
};
Still confirm(const Ground& ground, const Location& at);

// Called by every act right before `confirm`: where the tests step in between judgement
// and action. Does nothing unless a test set a hook.
void between(const Location& at);

// Called by an act after its last `confirm`, right before it hands the entry on: where the
// tests make an entry leave at the last moment. Does nothing unless a test set a hook.
void confirmed(const Location& at);

// Test-only: hooks run between judgement and action, and after the last check (nothing: no
// hook).
namespace testing {
void set_between(std::function<void(const Location&)> hook);
void set_confirmed(std::function<void(const Location&)> hook);
}

}  // namespace clean
