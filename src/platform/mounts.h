#pragma once
// Where other file systems are attached below a folder: the system's mount table, and
// opening a folder only when it lies on the file system of the folder it is named in. Every
// removal and sizing walk stays on the file system it started on through here.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which file system an open folder lies on, as `open_within` compares it: on Linux the mount
// (a bind mount keeps the device number of the folder around it), elsewhere the device.
struct FileSystem {
    std::uint64_t mount = 0;   // 0 where the system gives no mount id
    std::uint64_t device = 0;

    bool operator==(const FileSystem&) const = default;
};
FileSystem file_system_of(int fd);

// Opens the folder `name` (one component) inside the folder open at `parent`, which lies on
// `within`, with `flags`; only a folder on that same file system is opened: one where
// another file system is mounted fails with EXDEV and is left as it is. Answers the
// descriptor, or -1 with errno set.
int open_within(int parent, const char* name, int flags, const FileSystem& within);

// The mount points at `folder` or below it in the mount table as it is now, `folder` being a
// path from the root with no link on it; or the system's error number when the table cannot
// be read.
std::expected<std::vector<std::string>, int> mounts_at_or_below(std::string_view folder);

// One mount as the table showed it when it was read.
struct Mount {
    std::uint64_t id = 0;      // 0 where the system gives no mount ids
    std::uint64_t device = 0;  // the file system's device
    std::string root;          // the folder of that file system it shows
    std::string point;         // where, from the root
    bool seen = true;          // the one seen at its point then, not one covered by a later mount
};
using MountTable = std::vector<Mount>;

// The mount table as it is now, or the system's error number.
std::expected<MountTable, int> read_mount_table();

// The file system of the entry `name` (one component, never followed) inside the folder open
// at `parent`, as `file_system_of` gives it; nothing when it cannot be read.
std::optional<FileSystem> file_system_at(int parent, const char* name);

// `now`, the file system found at `actual` (a path from the root with no link on it), is the
// one the table showed holding it when it was read (on macOS, where firmlinks join volumes under
// one path, a volume the table had): no disk has been mounted since at it or at a folder above
// it. True where the system gives no mount ids.
bool held_as_read(const MountTable& table, std::string_view actual, const FileSystem& now);

// Where else the table shows what each of `folders` (paths from the root with no link on them)
// holds. Every disk mounted at or inside a folder is part of it; what a folder holds shows
// again wherever another mount of its disk, or of a disk mounted inside it, shows it: whole,
// where the mount's root holds the folder, so that the folder shows again below the mount's
// point; or in part, where the mount's root lies inside the folder or is a disk mounted inside
// it, so that the mount's point and everything below it lie inside the folder. The same holds
// for disks mounted inside those. A folder lies on the mount seen at it, and only a mount seen
// at its point shows anything. Nothing where the platform has no such mounts. With
// `Inner::apart`, a disk mounted inside a folder is no part of it: only the folder's own disk,
// from the folder down, is followed.
struct Shown {
    std::size_t folder = 0;  // which of `folders`
    std::string at;          // the other path, from the root
    bool whole = true;       // the folder itself shows at `at`; else `at` lies inside it
};
enum class Inner { part_of_it, apart };
std::vector<Shown> shown_elsewhere(const MountTable& table, const std::vector<std::string>& folders,
                                   Inner inner = Inner::part_of_it);

// What starts root's removal of Trash items on this platform, as shell text of the program's
// own: the words before the shell's "-c" (on Linux a mount namespace of its own, so the run's
// mount of the Trash over itself is seen by no one else), and every program the launcher and
// the platform's run script (root_removal_<platform>.sh) name, each checked before the prompt.
struct RootRemoval {
    std::string_view launcher;  // the shell last
    std::vector<std::string_view> programs;
};
const RootRemoval& root_removal();

namespace testing {
// Test-only: every read of the mount table from now on fails with `error`; 0 reads it again.
void fail_mount_table_reads(int error);
}  // namespace testing

}  // namespace platform
