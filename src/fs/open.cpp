/*
 * Names files by device and inode, and reaches folders one component at a time without following
 * links. seen_text packs identity, length and two timestamps into colon-separated text, and
 * seen_identity reads back only the first two fields. open_steps and open_below duplicate the base
 * descriptor and open each plain name inside the folder before it, releasing each descriptor as
 * the next opens. open_start and real_path alone take an absolute path and follow links.
 */
#include "fs/open.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/numbers.h"
#include "core/paths.h"

namespace fs::open {

Identity identity_of(const struct stat& status) { return Identity{status.st_dev, status.st_ino}; }

// Produces dev:ino:length:sec.nsec:sec.nsec with nanoseconds zero-padded to nine digits: dev 1,
// ino 42, length 10, modified at 100 s 5 ns begins "1:42:10:100.000000005:".
std::string seen_text(Identity identity, std::uint64_t length, const timespec& modified, const timespec& changed) {
    return fmt::format("{}:{}:{}:{}.{:09}:{}.{:09}", static_cast<std::uint64_t>(identity.dev),
                       static_cast<std::uint64_t>(identity.ino), length, static_cast<std::int64_t>(modified.tv_sec),
                       static_cast<long>(modified.tv_nsec), static_cast<std::int64_t>(changed.tv_sec),
                       static_cast<long>(changed.tv_nsec));
}

std::string seen_text(const struct stat& status) {
    // st_size is signed; a negative size is written as 0.
    const auto length = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return seen_text(identity_of(status), length, status.st_mtim, status.st_ctim);
}

// Needs at least two colons ("1:42" has only one and gives nothing); whatever follows the second
// colon is not checked.
std::optional<Identity> seen_identity(std::string_view seen) {
    const auto first = seen.find(':');
    const auto second = first == std::string_view::npos ? first : seen.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto dev = numbers::unsigned_number(seen.substr(0, first));
    auto ino = numbers::unsigned_number(seen.substr(first + 1, second - first - 1));
    if (!dev || !ino) return std::nullopt;
    return Identity{static_cast<dev_t>(*dev), static_cast<ino_t>(*ino)};
}

Identity identity_of(int fd) {
    struct stat status {};
    // A failed fstat gives the zero identity {0, 0}.
    if (::fstat(fd, &status) != 0) return {};
    return identity_of(status);
}

bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

namespace {

template <typename Name>
std::expected<Fd, int> walk(int base, std::span<const Name> steps) {
    // Works on a duplicate so the caller keeps its own descriptor; each step's Fd replaces the
    // last, closing it, so at most two are held. With no steps the answer is a duplicate of base
    // itself.
    Fd here(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!here.valid()) return std::unexpected(errno);
    for (const auto& step : steps) {
        // A bad name stops the walk before any open for that step.
        if (!plain_name(step)) return std::unexpected(EINVAL);
        Fd next(::openat(here.get(), std::string(step).c_str(), STEP_FLAGS));
        if (!next.valid()) return std::unexpected(errno);
        here = std::move(next);
    }
    return here;
}

}  // namespace

std::expected<Fd, int> open_steps(int base, std::span<const std::string> steps) { return walk(base, steps); }

std::expected<Fd, int> open_steps(int base, std::span<const std::string_view> steps) { return walk(base, steps); }

std::expected<Fd, int> open_below(int base, std::string_view relative) {
    auto parts = paths::components(relative);
    // An absolute text is taken as relative to the base, as `paths::join` would.
    if (!parts.empty() && parts.front() == "/") parts.erase(parts.begin());
    return open_steps(base, std::span<const std::string_view>(parts));
}

std::expected<Fd, int> open_start(const std::string& path) {
    if (paths::has_nul(path)) return std::unexpected(EINVAL);
    // No O_NOFOLLOW here: links in the path are followed.
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return std::unexpected(errno);
    return fd;
}

std::expected<Fd, int> open_below_home(const std::string& home, std::string_view relative) {
    auto start = open_start(home);
    if (!start) return std::unexpected(start.error());
    // The home descriptor closes when start goes out of scope, after open_steps has duplicated it.
    return open_below(start->get(), relative);
}

std::expected<std::string, int> real_path(const std::string& path) {
    if (paths::has_nul(path)) return std::unexpected(EINVAL);
    // realpath allocates its answer when given null; unique_ptr hands it to free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::unexpected(errno);
    return std::string(real.get());
}

}  // namespace fs::open
