#pragma once
// Where other file systems are attached below a folder: the system's mount table, and
// opening a folder only when it lies on the file system of the folder it is named in. Every
// removal and sizing walk stays on the file system it started on through here.
#include <cstdint>
#include <expected>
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

// Every other path from the root where one of `folders` (paths from the root with no link on
// them) shows too, the same folder by device and inode, as the mount table shows it now: a bind
// mount shows a folder of its file system under a second name, and the folder it shows lies
// where the other mounts of that file system show it, with the folders above it there.
// Nothing where the platform has no such mounts, or the table cannot be read.
std::vector<std::string> also_shown_at(const std::vector<std::string>& folders);

// The option of the system's /bin/rm that keeps a recursive removal on the file system each
// of its operands lies on: GNU's "--one-file-system", BSD's "-x".
std::string_view rm_one_file_system();

namespace testing {
// Test-only: every read of the mount table from now on fails with `error`; 0 reads it again.
void fail_mount_table_reads(int error);
}  // namespace testing

}  // namespace platform
