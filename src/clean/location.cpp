/*
 * Finds where a requested path really is, and checks again right before an act that it still is.
 * `Ground` is built once per job: it resolves and opens the home folder, reads the mount table,
 * then finds the protected places on that table and rebuilds the rules with them. `locate` turns a
 * path into a Location by opening its parent step by step without following links, from home when
 * the path lies under it, else from the root. When a link is met on the way, it retries once from
 * the resolved location. `confirm` reopens the same steps and compares the parent's identity, the
 * entry's identity and type, and the mounts against what was recorded. Test hooks are stored per
 * moment behind a mutex.
 */
#include "clean/location.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "core/paths.h"
#include "safety/places.h"

namespace clean {
namespace {

using safety::tiers::Tiers;
using fs::open::Fd;

// The values index the hook array: between is 0, confirmed is 1.
enum class Moment { between, confirmed };

std::mutex hook_lock;
// A function-local static array; every access to it goes through hook_lock.
std::function<void(const Location&)>& hook(Moment moment) {
    static std::function<void(const Location&)> installed[2];
    return installed[static_cast<int>(moment)];
}

void run_hook(Moment moment, const Location& at) {
    std::function<void(const Location&)> run;
    {
        std::lock_guard lock(hook_lock);
        // The hook is copied under the lock and called outside it. A hook may therefore set hooks
        // itself without deadlock, and replacing a hook while it runs does not destroy it
        // mid-call.
        run = hook(moment);
    }
    if (run) run(at);
}

void set_hook(Moment moment, std::function<void(const Location&)> installed) {
    std::lock_guard lock(hook_lock);
    hook(moment) = std::move(installed);
}

std::string joined(std::string base, const std::vector<std::string>& steps) {
    for (const auto& step : steps) base = paths::join(base, step);
    return base;
}

// The way to a folder: from the home folder when the path lies under it (as the job writes
// it or as it really is), else from the root.
struct Way {
    bool from_home = false;
    std::vector<std::string> steps;
};

Way way_to(const Ground& ground, std::string_view folder) {
    Way way;
    // The home as the rules write it is tried first, then its resolved location, so either
    // spelling starts from the open home. For example, home "/Users/me" and folder
    // "/Users/me/Docs" give from_home with steps {"Docs"}.
    auto below = paths::below(ground.tiers().home(), folder);
    if (!below) below = paths::below(ground.real_home(), folder);
    if (below) {
        way.from_home = true;
        way.steps.assign(below->begin(), below->end());
        return way;
    }
    for (auto part : paths::components(folder)) {
        // The "/" component is dropped because the walk starts at a descriptor for the root.
        if (part != "/") way.steps.emplace_back(part);
    }
    return way;
}

std::expected<Fd, int> open_way(const Ground& ground, const Way& way) {
    if (way.from_home) {
        // A home that failed to open when the Ground was built returns its stored error; no new
        // attempt is made.
        if (ground.home() < 0) return std::unexpected(ground.home_error());
        return fs::open::open_steps(ground.home(), way.steps);
    }
    auto root = fs::open::open_start("/");
    if (!root) return std::unexpected(root.error());
    return fs::open::open_steps(root->get(), way.steps);
}

// These two errors are taken as a link met on the way and earn one retry. Any other error ends the
// search.
bool is_link_on_the_way(int error) { return error == ELOOP || error == ENOTDIR; }

// The places were judged on the mounts of the job's table: a disk mounted since at the entry,
// its folder or above them shows what was never judged. Nothing to compare without a table.
bool on_judged_mounts(const Ground& ground, const Location& at) {
    // With no table there is nothing to compare, so the location counts as unchanged.
    if (!ground.mounts()) return true;
    const platform::MountTable& table = *ground.mounts();
    const std::string folder = paths::parent(at.actual).value_or("/");
    // Both the folder and the entry must still be on the file systems the table held at those
    // paths. A disk mounted at the entry since the job started fails the second check.
    if (!platform::held_as_read(table, folder, platform::file_system_of(at.parent.get()))) return false;
    auto entry = platform::file_system_at(at.parent.get(), at.name.c_str());
    return entry && platform::held_as_read(table, at.actual, *entry);
}

}  // namespace

std::string canonical(std::string_view path) {
    std::string out;
    for (std::string_view part : paths::components(path)) {
        // No separator is added after the root component. For example, "/a//b/./" goes "/" to "/a"
        // to "/a/b"; an empty path gives "".
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    return out;
}

Ground::Ground(const Tiers& tiers) : tiers_(tiers), rules_(tiers) {
    auto real = fs::open::real_path(tiers.home());
    // An unresolved home keeps its text as real_home and keeps the error. home_ stays invalid, so
    // every way from home fails with that error.
    real_home_ = real ? *real : tiers.home();
    if (!real) {
        home_error_ = real.error();
    } else if (auto home = fs::open::open_start(real_home_)) {
        home_ = std::move(*home);
    } else {
        home_error_ = home.error();
    }
    // Read once the home is reached, so a home mounted on first use is in the table.
    mounts_ = platform::read_mount_table();
    // Places are still read with an empty table when the table failed. rules_ is then replaced by
    // the located rules.
    places_ = safety::places::read(tiers, mounts_ ? *mounts_ : platform::MountTable{});
    rules_ = safety::places::located(tiers, places_);
}

std::string Ground::as_home(std::string_view real) const {
    return safety::places::under_home(tiers_.home(), real_home_, real);
}

Location Location::sibling(std::string_view other, const struct stat& status, std::string other_shown) const {
    Location out;
    out.shown = std::move(other_shown);
    out.real = paths::join(folder_real(), other);
    out.actual = paths::join(paths::parent(actual).value_or("/"), other);
    out.through_link = through_link;
    out.from_home = from_home;
    out.steps = steps;
    // The parent is duplicated, so each Location owns its own descriptor.
    out.parent = parent.dup();
    out.parent_id = parent_id;
    out.name = std::string(other);
    out.entry = status;
    return out;
}

std::string Location::folder_real() const { return paths::parent(real).value_or("/"); }

Target locate(const Ground& ground, std::string_view path) {
    Target target{std::string(path), std::nullopt, 0};
    // These paths are rejected before anything is opened, and EINVAL later reads as "not
    // removable".
    if (paths::has_nul(path) || !paths::is_absolute(path) || paths::has_dotdot(path)) {
        target.unreached = EINVAL;
        return target;
    }
    const std::string text = canonical(path);
    auto name = paths::file_name(text);
    auto parent = paths::parent(text);
    if (!name || !parent || *name == ".") {
        target.unreached = EINVAL;
        return target;
    }

    Location at;
    Way way = way_to(ground, *parent);
    auto fd = open_way(ground, way);
    // Only a link failure triggers the single retry. The resolved way is again opened link-free,
    // so a link swapped in after resolution still fails.
    if (!fd && is_link_on_the_way(fd.error())) {
        // Resolved once; what is then opened must still be link-free all the way.
        auto real = fs::open::real_path(*parent);
        if (!real) {
            target.unreached = real.error();
            return target;
        }
        way = way_to(ground, *real);
        fd = open_way(ground, way);
        at.through_link = true;
    }
    if (!fd) {
        target.unreached = fd.error();
        return target;
    }

    at.shown = std::string(path);
    at.from_home = way.from_home;
    at.steps = std::move(way.steps);
    at.name = std::string(*name);
    // Example: home "/Users/me" is a link to "/Volumes/D/me", steps {"Docs"}, name "x". This gives
    // real "/Users/me/Docs/x" and actual "/Volumes/D/me/Docs/x".
    if (at.from_home) {
        at.real = paths::join(joined(ground.tiers().home(), at.steps), at.name);
        at.actual = paths::join(joined(ground.real_home(), at.steps), at.name);
    } else {
        at.actual = paths::join(joined("/", at.steps), at.name);
        at.real = ground.as_home(at.actual);
    }
    at.parent = std::move(*fd);
    at.parent_id = fs::open::identity_of(at.parent.get());
    struct stat status {};
    // A failed fstatat leaves entry empty, meaning nothing was there; the location is still
    // returned.
    if (::fstatat(at.parent.get(), at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) at.entry = status;
    target.location = std::move(at);
    return target;
}

Still confirm(const Ground& ground, const Location& at) {
    // The way is reopened along the recorded steps instead of trusting the held descriptor, so a
    // folder renamed or replaced on the way shows a different identity.
    auto again = open_way(ground, Way{at.from_home, at.steps});
    if (!again || fs::open::identity_of(again->get()) != at.parent_id) return Still::changed;
    struct stat status {};
    if (::fstatat(at.parent.get(), at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only ENOENT counts as gone; any other error counts as changed.
        return errno == ENOENT ? Still::gone : Still::changed;
    }
    // An entry absent at locate but present now counts as changed.
    if (!at.entry) return Still::changed;
    if (fs::open::identity_of(status) != fs::open::identity_of(*at.entry)) return Still::changed;
    // Same inode, another kind would mean it was reused: never act on a guess.
    if ((status.st_mode & S_IFMT) != (at.entry->st_mode & S_IFMT)) return Still::changed;
    return on_judged_mounts(ground, at) ? Still::same : Still::changed;
}

void between(const Location& at) { run_hook(Moment::between, at); }

void confirmed(const Location& at) { run_hook(Moment::confirmed, at); }

namespace testing {
void set_between(std::function<void(const Location&)> installed) { set_hook(Moment::between, std::move(installed)); }
void set_confirmed(std::function<void(const Location&)> installed) { set_hook(Moment::confirmed, std::move(installed)); }
}  // namespace testing

}  // namespace clean
