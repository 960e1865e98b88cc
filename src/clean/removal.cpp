#include "clean/removal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>

#include "clean/guard.h"
#include "clean/refusals.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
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

// What was judged a folder is no longer that folder.
constexpr int CHANGED = -1;
// A protected place, or a folder holding one, was met below what was judged (moved in since).
constexpr int PROTECTED = -2;

// The folder open at `fd` is one of the job's protected places, or holds one.
bool is_or_holds_place(const Ground& ground, int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && guard::is_or_holds_place(ground, status);
}

// Removes what the walk meets: a folder's other entries once it is listed, each folder once
// everything below it is gone. Every folder it enters is first compared with the job's
// protected places; one of them, or one holding one, stops the removal before anything in it
// goes. Stops at the first failure and keeps its error number.
struct Remover : fs::walk::Visitor {
    explicit Remover(const Ground& g) : ground(g) {}
    const Ground& ground;
    int error = 0;
    std::string pending;  // names of the listed folder's other entries, each ended by a NUL

    bool fail(int number) {
        error = number;
        return false;
    }

    bool file(int, std::string_view name, platform::EntryType, const struct stat*) override {
        pending.append(name).push_back('\0');
        return true;
    }

    bool entered(int, std::string_view, int folder) override {
        return !is_or_holds_place(ground, folder) || fail(PROTECTED);
    }

    // Unlinking only after the listing is done, so the folder never changes under its reader.
    bool listed(int folder) override {
        for (std::size_t at = 0; at < pending.size();) {
            const char* name = pending.data() + at;
            at += std::char_traits<char>::length(name) + 1;
            if (unlinkat(folder, name, 0) != 0 && errno != ENOENT) return fail(errno);
        }
        pending.clear();
        return true;
    }

    // What was not listed would be left behind: the folder can never be emptied so.
    bool unlisted(int, int number) override { return fail(number); }

    bool unopenable(int parent, std::string_view name, int number) override {
        if (number == ENOENT) return true;
        // Another disk is mounted there: neither entered nor removed.
        if (number == EXDEV) return fail(EXDEV);
        // Replaced by a link or a file since it was listed: it goes as itself.
        if (number == ELOOP || number == ENOTDIR) {
            if (unlinkat(parent, name.data(), 0) == 0 || errno == ENOENT) return true;
            return fail(errno);
        }
        // A folder that cannot be read can still go when it is empty.
        if (unlinkat(parent, name.data(), AT_REMOVEDIR) == 0) return true;
        return fail(number);
    }

    bool left(int parent, std::string_view name) override {
        if (unlinkat(parent, name.data(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
        return fail(errno);
    }

    // A folder on the way moved while the walk had it closed: what lies below it is no
    // longer where it was asked to be removed.
    bool lost() override { return fail(ENOENT); }
};

// Removes the folder `name` inside the open `parent`, which must still be the folder
// `judged`, with everything below it. Answers 0, CHANGED, PROTECTED or an error number.
int remove_tree(const Ground& ground, int parent, const std::string& name, fs::open::Identity judged) {
    files::Fd fd = fs::walk::open_subfolder(parent, name.c_str(), platform::file_system_of(parent));
    if (!fd.valid()) {
        int number = errno;
        if (number == ELOOP || number == ENOTDIR) return CHANGED;
        if (number == ENOENT || number == EXDEV) return number;
        // A folder that cannot be read can still go when it is empty.
        return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : number;
    }
    if (fs::open::identity_of(fd.get()) != judged) return CHANGED;
    if (is_or_holds_place(ground, fd.get())) return PROTECTED;
    Remover remover(ground);
    if (!fs::walk::walk(parent, name, std::move(fd), remover)) return remover.error;
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// The first mount point inside the folder `actual`, written as the caller named the folder;
// nothing when there is none; the system's error number when the mount table cannot be read.
std::expected<std::optional<std::string>, int> first_mount(std::string_view shown, std::string_view actual,
                                                           Mounts which) {
    auto mounts = platform::mounts_at_or_below(actual);
    if (!mounts) return std::unexpected(mounts.error());
    for (const auto& mount : *mounts) {
        auto below = paths::below(actual, mount);
        if (!below || (below->empty() && which == Mounts::below)) continue;
        std::string out = canonical(shown);
        for (auto part : *below) out = paths::join(out, part);
        return out;
    }
    return std::nullopt;
}

}  // namespace

Removed remove(const Ground& ground, const Cleared& cleared) {
    if (!cleared.has_place()) return std::unexpected(refusal::not_removable(cleared.path()));
    const Location& at = cleared.at();
    if (at.entry && S_ISDIR(at.entry->st_mode)) {
        if (auto refused = no_mount_inside(at.shown, at.actual); !refused) return refused;
    }
    between(at);
    switch (confirm(ground, at)) {
        case Still::changed: return std::unexpected(refusal::changed(at.shown));
        case Still::gone: return std::unexpected(refusal::already_gone());
        case Still::same: break;
    }
    // The entry itself is never followed: a link goes as the link.
    int error = 0;
    if (S_ISDIR(at.entry->st_mode)) {
        error = remove_tree(ground, at.parent.get(), at.name, fs::open::identity_of(*at.entry));
    } else if (unlinkat(at.parent.get(), at.name.c_str(), 0) != 0) {
        error = errno;
    }
    if (error == CHANGED) return std::unexpected(refusal::changed(at.shown));
    if (error == PROTECTED) return std::unexpected(refusal::is_protected(at.shown));
    // Mounted after the check: the walk stopped at it.
    if (error == EXDEV) {
        auto mount = first_mount(at.shown, at.actual, Mounts::at_or_below).value_or(std::nullopt);
        return std::unexpected(refusal::holds_mount(at.shown, mount.value_or(at.shown)));
    }
    if (error != 0) return std::unexpected(explain_io(error));
    return {};
}

Removed no_mount_inside(std::string_view shown, std::string_view actual, Mounts which) {
    auto mount = first_mount(shown, actual, which);
    if (!mount) return std::unexpected(refusal::mounts_unknown(shown, mount.error()));
    if (*mount) return std::unexpected(refusal::holds_mount(shown, **mount));
    return {};
}

std::string explain_io(int error_number) {
    switch (error_number) {
        case EPERM:
        case EACCES:
            return "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your "
                   "password: open the Trash in Finder and empty it there.";
        case ENOENT:
            return refusal::already_gone();
        case ENOTEMPTY:
            return "Something is still writing to this folder. Quit the app that owns it and try again.";
        default:
            return fmt::format("Couldn't remove it: {}", errors::os_text(error_number));
    }
}

Removed delete_green(const Ground& ground, const Cleared& cleared) {
    const std::string& path = cleared.path();
    if (path == "docker://build-cache") return docker_prune({"builder", "prune", "-f"});
    if (path == "docker://dangling-images") return docker_prune({"image", "prune", "-f"});
    return remove(ground, cleared);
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

}  // namespace clean::removal
