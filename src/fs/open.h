#pragma once
// Reaching folders without following a symbolic link: every folder on the way is opened by
// its name inside the one before it, with O_NOFOLLOW, so a link anywhere on the way stops
// the walk instead of leading it somewhere else.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace fs::open {

using files::Fd;

// Which file an entry is: the same device and inode is the same file.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;

    bool operator==(const Identity&) const = default;
};
Identity identity_of(const struct stat& status);
// A file as it was seen, as text for the page to hand back when it names the file again:
// which file (device and inode), its length, and its modification and status-change times to
// the nanosecond. Another file given the freed inode since, or the same file written to, reads
// otherwise, even with its length and modification time put back.
std::string seen_text(Identity identity, std::uint64_t length, const timespec& modified, const timespec& changed);
std::string seen_text(const struct stat& status);
// Which file a seen text names; nothing when the text is not one.
std::optional<Identity> seen_identity(std::string_view seen);
// The identity of what `fd` is open on; a zero identity when it cannot be read.
Identity identity_of(int fd);

// Opening a folder on the way: never through a link, never as a terminal.
inline constexpr int STEP_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// A name usable as one step: not empty, not "." or "..", no "/" and no NUL.
bool plain_name(std::string_view name);

// The folder reached from the folder open at `base` through each of `steps` in turn, each a
// plain name opened with O_NOFOLLOW. Answers the folder, or the system's error number: ELOOP
// (or ENOTDIR, where a link's kind shows first) when a step is a link, ENOENT when one is
// missing, EINVAL when a step is no plain name.
std::expected<Fd, int> open_steps(int base, std::span<const std::string> steps);
std::expected<Fd, int> open_steps(int base, std::span<const std::string_view> steps);

// The folder at `relative` below the folder open at `base`, link-free as `open_steps`.
std::expected<Fd, int> open_below(int base, std::string_view relative);

// The folder at an absolute path, with links followed: only for a starting point the
// caller trusts as it is written (the user's home folder, the root).
std::expected<Fd, int> open_start(const std::string& path);

// The folder `relative` below the home folder `home`: the home opened as it is written (a
// home reached through a link still counts), everything below it link-free.
std::expected<Fd, int> open_below_home(const std::string& home, std::string_view relative);

// The real location of a path (every link resolved), or the system's error number.
std::expected<std::string, int> real_path(const std::string& path);

}  // namespace fs::open
