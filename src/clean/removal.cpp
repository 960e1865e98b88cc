#include "clean/removal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <vector>

#include "clean/copies.h"
#include "clean/guard.h"
#include "clean/refusals.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/size.h"
#include "fs/walk.h"
#include "platform/mounts.h"
#include "scan/docker.h"
#include "sysbin.h"

namespace clean::removal {
namespace {

using namespace std::chrono_literals;

// A prune of a large build cache takes minutes; a daemon that never answers must not hold
// the clean forever.
constexpr auto PRUNE_LIMIT = 10min;

// The first of `points` inside the folder `actual` (or at it, unless only what lies below
// counts), written as the caller named the folder; nothing when there is none.
std::optional<std::string> first_mount(const std::vector<std::string>& points, std::string_view shown,
                                       std::string_view actual, Mounts which) {
    const std::string folder = canonical(actual);
    for (const auto& mount : points) {
        // Both written canonically: a point inside the folder begins with the folder's text.
        if (!mount.starts_with(folder)) continue;
        auto below = paths::below(folder, mount);
        if (!below || (below->empty() && which == Mounts::below)) continue;
        std::string out = canonical(shown);
        for (auto part : *below) out = paths::join(out, part);
        return out;
    }
    return std::nullopt;
}

std::function<int(std::string_view)>& refused_hook() {
    static std::function<int(std::string_view)> hook;
    return hook;
}

// unlinkat, unless a test made this name fail.
int unlink_entry(int folder, const char* name, int flags) {
    if (const auto& hook = refused_hook()) {
        if (int injected = hook(name); injected != 0) {
            errno = injected;
            return -1;
        }
    }
    return ::unlinkat(folder, name, flags);
}

// The user may not remove it: the walk goes on past it.
bool may_not(int error_number) { return error_number == EPERM || error_number == EACCES; }

// The folder open at `fd` is one of the job's protected places, or holds one.
bool is_or_holds_place(const Ground& ground, int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && guard::is_or_holds_place(ground, status);
}

// The entry `name` of the open `folder` stays: another user's when it or its folder belongs
// to someone else, else locked. Should nothing of the item go, the sentence says which, as its
// offer did.
void went_past(Account& account, int folder, const char* name) {
    const uid_t user = ::geteuid();
    struct stat entry {}, holder {};
    std::optional<uid_t> other;
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_uid != user) other = entry.st_uid;
    else if (::fstat(folder, &holder) == 0 && holder.st_uid != user) other = holder.st_uid;
    auto& stayed = account.stayed;
    const bool told = !account.refused.empty() && (!other || (stayed.owner && *stayed.owner <= *other));
    if (other) {
        ++stayed.foreign;
        if (!stayed.owner || *other < *stayed.owner) stayed.owner = static_cast<std::uint32_t>(*other);
    } else {
        ++stayed.locked;
    }
    if (!told) account.refused = refusal::left_to_others(stayed.owner);
}

std::uint64_t stayed_count(const Account& account) { return account.stayed.foreign + account.stayed.locked; }

// The blocks removing this name gives back, by its status taken right before: a file's, or a
// link's own (a long target takes a block). They stay while another name of it does, inside
// the item or outside it, so only its last name frees them.
std::uint64_t freed_by(const struct stat& status) {
    const bool holds_blocks = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    return holds_blocks && status.st_nlink <= 1 ? fs::size::allocated(status) : 0;
}

// Removes what the walk meets: a folder's other entries once it is listed, each folder once
// everything below it is gone, counting what went. Every folder it enters is first compared
// with the job's protected places; one of them, or one holding one, stops the removal before
// anything in it goes. What the user may not remove stays and the walk goes on; any other
// failure stops it.
struct Remover : fs::walk::Visitor {
    // A folder the walk is in: its path as the caller names it, and how many entries had
    // stayed when it was entered.
    struct Folder {
        std::string path;
        std::uint64_t stayed = 0;
    };

    Remover(const Ground& g, std::string shown_root, account::Watch* w)
        : ground(g), shown(std::move(shown_root)), watch(w), folders{{canonical(shown), 0}} {}
    const Ground& ground;
    const std::string shown;
    account::Watch* watch;
    std::vector<Folder> folders;  // the root's, then each folder the walk is in
    Account account;
    std::string pending;  // the listed folder's other entries: each name, then a NUL

    bool stop(std::string refused, std::string clause) {
        account.refused = std::move(refused);
        account.stop = std::move(clause);
        return false;
    }
    bool stop_at_error(std::string_view path, int number) {
        return stop(explain_io(number), account::stopped_error(path, number));
    }
    bool went(std::uint64_t bytes) {
        account.went += account::Went{bytes, 1};
        account::went_on(watch, account.went);
        return true;
    }
    std::string path_of(std::string_view name) const { return paths::join(folders.back().path, name); }

    // The entry `name` of the open `folder` as itself, counting the blocks that go with it.
    bool unlink_file(int folder, const char* name) {
        struct stat status {};
        const bool seen = ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (unlink_entry(folder, name, 0) == 0) return went(seen ? freed_by(status) : 0);
        const int number = errno;
        if (number == ENOENT) return true;
        if (may_not(number)) {
            went_past(account, folder, name);
            return true;
        }
        return stop_at_error(path_of(name), number);
    }

    bool file(int, std::string_view name, platform::EntryType, const struct stat*) override {
        pending.append(name).push_back('\0');
        return true;
    }

    bool entered(int, std::string_view name, int folder) override {
        std::string path = path_of(name);
        if (is_or_holds_place(ground, folder))
            return stop(refusal::is_protected(shown), account::stopped_protected(path));
        folders.push_back({std::move(path), stayed_count(account)});
        return true;
    }

    // Unlinking only after the listing is done, so the folder never changes under its reader.
    bool listed(int folder) override {
        for (std::size_t at = 0; at < pending.size();) {
            const char* name = pending.data() + at;
            at += std::char_traits<char>::length(name) + 1;
            if (!unlink_file(folder, name)) return false;
        }
        pending.clear();
        return true;
    }

    // What was not listed would be left behind unseen: the folder can never be emptied so.
    bool unlisted(int, int number) override { return stop_at_error(folders.back().path, number); }

    bool unopenable(int parent, std::string_view name, int number) override {
        if (number == ENOENT) return true;
        // Another disk is mounted there: neither entered nor removed.
        if (number == EXDEV) {
            std::string path = path_of(name);
            return stop(refusal::holds_mount(shown, path), account::stopped_disk(path));
        }
        // Replaced by a link or a file since it was listed: it goes as itself.
        if (number == ELOOP || number == ENOTDIR) return unlink_file(parent, name.data());
        // A folder that cannot be read can still go when it is empty.
        if (unlink_entry(parent, name.data(), AT_REMOVEDIR) == 0) return went(0);
        if (errno == ENOENT) return true;
        if (!may_not(number)) return stop_at_error(path_of(name), number);
        went_past(account, parent, name.data());
        return true;
    }

    bool left(int parent, std::string_view name) override {
        const Folder done = std::move(folders.back());
        folders.pop_back();
        return remove_walked(parent, name.data(), done.stayed, done.path);
    }

    // A folder the walk has been through; `stayed_before` is what had stayed when it went in.
    bool remove_walked(int parent, const char* name, std::uint64_t stayed_before, std::string_view path) {
        if (unlink_entry(parent, name, AT_REMOVEDIR) == 0) return went(0);
        const int number = errno;
        // What stayed inside keeps the folder, whatever the system says first.
        if (number == ENOENT || stayed_count(account) > stayed_before) return true;
        if (!may_not(number)) return stop_at_error(path, number);
        went_past(account, parent, name);
        return true;
    }

    // A folder on the way moved while the walk had it closed: what lies below it is no
    // longer where it was asked to be removed.
    bool lost() override { return stop(refusal::changed(shown), account::stopped_changed(folders.back().path)); }
};

Account changed(const std::string& shown) {
    return account::refused(refusal::changed(shown), account::stopped_changed(shown));
}

Account mounted(const Location& at) {
    const MountPoints points = mount_points_now(at.actual);
    const std::string mount =
        (points ? first_mount(*points, at.shown, at.actual, Mounts::at_or_below) : std::nullopt).value_or(at.shown);
    return account::refused(refusal::holds_mount(at.shown, mount), account::stopped_disk(mount));
}

// Removes the folder `at` names inside its held parent, which must still be the folder judged,
// with everything below it.
Account remove_tree(const Ground& ground, const Location& at, account::Watch* watch) {
    const int parent = at.parent.get();
    const char* name = at.name.c_str();
    files::Fd fd = fs::walk::open_subfolder(parent, name, platform::file_system_of(parent));
    if (!fd.valid()) {
        const int number = errno;
        if (number == ELOOP || number == ENOTDIR) return changed(at.shown);
        if (number == ENOENT) return account::refused(refusal::already_gone());
        if (number == EXDEV) return mounted(at);
        // A folder that cannot be read can still go when it is empty.
        if (unlink_entry(parent, name, AT_REMOVEDIR) == 0) return Account{{0, 1}, {}, {}, {}};
        if (errno == ENOENT) return account::refused(refusal::already_gone());
        // One the user may not open stays, as it would inside a folder: whoever removes it
        // among others goes on past it.
        Account out;
        if (may_not(number)) went_past(out, parent, name);
        else out = account::refused(explain_io(number), account::stopped_error(at.shown, number));
        return out;
    }
    if (fs::open::identity_of(fd.get()) != fs::open::identity_of(*at.entry)) return changed(at.shown);
    if (is_or_holds_place(ground, fd.get()))
        return account::refused(refusal::is_protected(at.shown), account::stopped_protected(at.shown));
    Remover remover(ground, at.shown, watch);
    if (fs::walk::walk(parent, at.name, std::move(fd), remover)) remover.remove_walked(parent, name, 0, at.shown);
    return std::move(remover.account);
}

// The entry's status now, when it is still the one judged: how many names it has left may
// have changed since it was judged (an earlier entry or request of the job took another).
struct stat status_now(const Location& at) {
    struct stat now {};
    if (::fstatat(at.parent.get(), at.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        fs::open::identity_of(now) == fs::open::identity_of(*at.entry))
        return now;
    return *at.entry;
}

// The entry `at` names, not a folder, as itself.
Account remove_file(const Location& at) {
    const struct stat status = status_now(at);
    if (unlink_entry(at.parent.get(), at.name.c_str(), 0) == 0) return Account{{freed_by(status), 1}, {}, {}, {}};
    const int number = errno;
    if (number == ENOENT) return account::refused(refusal::already_gone());
    Account out;
    if (may_not(number)) went_past(out, at.parent.get(), at.name.c_str());
    else out = account::refused(explain_io(number), account::stopped_error(at.shown, number));
    return out;
}

bool is_docker(std::string_view path) { return path == "docker://build-cache" || path == "docker://dangling-images"; }

MountPoints points_for(const Cleared& cleared) {
    return cleared.has_place() ? mount_points_for(cleared.at()) : MountPoints{};
}

}  // namespace

Account remove(const Ground& ground, const Cleared& cleared, account::Watch* watch) {
    if (auto refused = first_check(points_for(cleared), cleared); !refused)
        return account::refused_at(cleared.has_place() ? cleared.at().shown : cleared.path(), refused.error());
    const Location& at = cleared.at();
    between(at);
    switch (confirm(ground, at)) {
        case Still::changed: return changed(at.shown);
        case Still::gone: return account::refused(refusal::already_gone());
        case Still::same: break;
    }
    if (auto kept = copies::last_copy_refusal(cleared.keeps(), cleared.path(), &at)) return account::refused(*kept);
    // The entry itself is never followed: a link goes as the link.
    if (S_ISDIR(at.entry->st_mode)) return remove_tree(ground, at, watch);
    return remove_file(at);
}

MountPoints mount_points_now(std::string_view actual) {
    auto mounts = platform::mounts_at_or_below(actual);
    if (mounts) {
        for (auto& point : *mounts) point = canonical(point);
    }
    return mounts;
}

MountPoints mount_points_for(const Location& at) {
    if (!at.entry || !S_ISDIR(at.entry->st_mode)) return MountPoints{};
    return mount_points_now(at.actual);
}

Removed unmounted(const MountPoints& points, const Location& at) {
    if (!at.entry) return std::unexpected(refusal::already_gone());
    if (S_ISDIR(at.entry->st_mode)) return no_mount_in(points, at.shown, at.actual);
    auto own = platform::file_system_at(at.parent.get(), at.name.c_str());
    if (own && *own != platform::file_system_of(at.parent.get())) return std::unexpected(refusal::is_mount_point(at.shown));
    return {};
}

Removed first_check(const MountPoints& points, const Cleared& cleared) {
    if (!cleared.has_place()) return std::unexpected(refusal::not_removable(cleared.path()));
    return unmounted(points, cleared.at());
}

Removed green_first_check(const MountPoints& points, const Cleared& cleared) {
    if (is_docker(cleared.path())) return {};
    return first_check(points, cleared);
}

Removed no_mount_inside(std::string_view shown, std::string_view actual, Mounts which) {
    return no_mount_in(mount_points_now(actual), shown, actual, which);
}

Removed no_mount_in(const MountPoints& points, std::string_view shown, std::string_view actual, Mounts which) {
    if (!points) return std::unexpected(refusal::mounts_unknown(shown, points.error()));
    if (auto mount = first_mount(*points, shown, actual, which)) return std::unexpected(refusal::holds_mount(shown, *mount));
    return {};
}

std::string explain_io(int error_number) {
    switch (error_number) {
        case EPERM:
        case EACCES:
            return refusal::not_the_users();
        case ENOENT:
            return refusal::already_gone();
        case ENOTEMPTY:
            return "Something is still writing to this folder. Quit the app that owns it and try again.";
        default:
            return fmt::format("Couldn't remove it: {}", errors::os_text(error_number));
    }
}

Account delete_green(const Ground& ground, const Cleared& cleared, account::Watch* watch) {
    const std::string& path = cleared.path();
    if (path == "docker://build-cache") return account::of(docker_prune({"builder", "prune", "-f"}));
    if (path == "docker://dangling-images") return account::of(docker_prune({"image", "prune", "-f"}));
    return remove(ground, cleared, watch);
}

Removed docker_prune(const std::array<std::string_view, 3>& words) {
    auto bin = scan::docker::docker_bin();
    if (!bin) return std::unexpected(std::string("Docker isn't installed on this Mac"));
    sysbin::Command command{*bin, {std::string(words[0]), std::string(words[1]), std::string(words[2])}};
    auto ran = sysbin::run(command, PRUNE_LIMIT);
    if (!ran) return std::unexpected(fmt::format("docker: {}", ran.error()));
    if (ran->timed_out) return std::unexpected(std::string("docker: it gave no answer within 10 minutes and was stopped"));
    if (!ran->success()) return std::unexpected(fmt::format("docker: {}", text::trim(text::lossy(ran->err))));
    return {};
}

namespace testing {
void set_refused(std::function<int(std::string_view name)> hook) { refused_hook() = std::move(hook); }
}  // namespace testing

}  // namespace clean::removal
