#include "clean/removal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>

#include "core/errors.h"
#include "core/paths.h"
#include "core/text.h"
#include "scan/docker.h"
#include "fs/fs_walk.h"
#include "sysbin.h"

namespace clean::removal {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using namespace std::chrono_literals;

// A prune of a large build cache takes minutes; a daemon that never answers must not hold
// the clean forever.
constexpr auto PRUNE_LIMIT = 10min;

// Removes what the walk meets: a folder's other entries once it is listed, each folder once
// everything below it is gone. Stops at the first failure and keeps its error number.
struct Remover : scan::fs_walk::Visitor {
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

    bool unopenable(int parent, std::string_view name, int number) override {
        if (number == ENOENT) return true;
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

// Removes the folder `name` inside the open `parent` with everything below it. Answers 0 or
// an error number.
int remove_tree(int parent, const std::string& name) {
    int fd = openat(parent, name.c_str(), scan::fs_walk::FOLDER_FLAGS);
    if (fd < 0) {
        int number = errno;
        if (number == ELOOP || number == ENOTDIR) return unlinkat(parent, name.c_str(), 0) == 0 ? 0 : errno;
        if (number == ENOENT) return ENOENT;
        return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : number;
    }
    Remover remover;
    if (!scan::fs_walk::walk(parent, name, fd, remover)) return remover.error;
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

std::optional<std::string> real_path(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string out(resolved);
    free(resolved);
    return out;
}

// Where the path really is: its parent folder resolved, its last component kept (a link is
// removed as itself). A place inside the resolved home reads as inside the home again, so
// a home reached through a link keeps its rules. Nothing when the parent cannot be resolved.
struct Location {
    std::string real;    // what is removed
    std::string judged;  // what the rules are asked about
};

std::optional<Location> real_location(const Tiers& tiers, std::string_view path) {
    auto parent = paths::parent(path);
    auto name = paths::file_name(path);
    if (!parent || !name) return std::nullopt;
    auto resolved_parent = real_path(*parent);
    if (!resolved_parent) return std::nullopt;
    Location location{paths::join(*resolved_parent, *name), {}};
    location.judged = location.real;
    if (auto real_home = real_path(tiers.home())) {
        if (auto rest = paths::below(*real_home, location.real)) {
            location.judged = tiers.home();
            for (auto part : *rest) location.judged = paths::join(location.judged, part);
        }
    }
    return location;
}

// The refusals of the green deletion for one reading of the path.
std::optional<std::string> green_refusal(const Tiers& tiers, std::string_view judged, std::string_view shown) {
    if (tiers.classify(judged) != Tier::green) return fmt::format("Refused: {} is not green junk", shown);
    if (tiers.is_in_trash(judged)) {
        return fmt::format("Refused: {} is in the Trash, which needs Empty Trash confirmation", shown);
    }
    if (tiers.holds_protected(judged)) return fmt::format("Refused: {} is protected", shown);
    return std::nullopt;
}

}  // namespace

Removed remove(std::string_view path) {
    if (paths::has_nul(path)) return std::unexpected(std::string("Refused: a path with a NUL byte can't be removed"));
    if (!paths::is_absolute(path)) {
        return std::unexpected(fmt::format("Refused: {} is not an absolute path", text::lossy(path)));
    }
    auto name = paths::file_name(path);
    auto parent = paths::parent(path);
    if (!name || !parent) return std::unexpected(fmt::format("Refused: {} is not a removable path", text::lossy(path)));

    // The parent is reached by its path (the callers judged where it leads); the path's own
    // last component is never followed, so a link given here goes as the link.
    int parent_fd = open(parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (parent_fd < 0) return std::unexpected(explain_io(errno));
    const std::string leaf(*name);
    int error = 0;
    struct stat st;
    if (fstatat(parent_fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = remove_tree(parent_fd, leaf);
    } else if (unlinkat(parent_fd, leaf.c_str(), 0) != 0) {
        error = errno;
    }
    close(parent_fd);
    if (error != 0) return std::unexpected(explain_io(error));
    return {};
}

std::string explain_io(int error_number) {
    switch (error_number) {
        case EPERM:
        case EACCES:
            return "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your "
                   "password: open the Trash in Finder and empty it there.";
        case ENOENT:
            return "Already gone. Something else removed it first.";
        case ENOTEMPTY:
            return "Something is still writing to this folder. Quit the app that owns it and try again.";
        default:
            return fmt::format("Couldn't remove it: {}", errors::os_text(error_number));
    }
}

Removed delete_green(const Tiers& tiers, std::string_view path) {
    if (path == "docker://build-cache") return docker_prune({"builder", "prune", "-f"});
    if (path == "docker://dangling-images") return docker_prune({"image", "prune", "-f"});
    if (auto refusal = green_refusal(tiers, path, path)) return std::unexpected(std::move(*refusal));
    // Decided on the real location too: a linked folder on the way must not carry the
    // removal somewhere the rules would refuse.
    auto location = real_location(tiers, path);
    if (!location) return remove(path);
    if (auto refusal = green_refusal(tiers, location->judged, path)) return std::unexpected(std::move(*refusal));
    return remove(location->real);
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
