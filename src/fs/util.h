#pragma once
// Disk use and folder listings shared by the sources, the cleaning jobs and the storage tools.
// Sizes are allocated 512-byte blocks times 512 (saturating), status taken without following
// links (only `exists` and `is_folder` follow them).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "fs/removable.h"
#include "platform/folder_reader.h"

namespace fs::util {

// Which threads walk a folder: the process's walking pool (fs/pool.h), or the calling
// thread alone. Both count exactly the same.
enum class Threads { pool, one };

// For a folder, the sum over every regular file below it (each name of a hard-linked file
// counts); for anything else its own allocated size; 0 when the status cannot be read.
std::uint64_t size_of(std::string_view path, Threads threads = Threads::pool);

// `size_of` for the entry `name` inside the folder open at `folder`: nothing on the way is
// followed, the entry itself included.
std::uint64_t size_at(int folder, std::string_view name, Threads threads = Threads::pool);

// `size_at` with what the current user's own removal would leave of it (fs/removable.h): a
// file by the leave of the folder it lies in, a folder by what lies below it.
removable::Measured measure_at(int folder, std::string_view name, Threads threads = Threads::pool);
// The same for a path; the folder a file lies in is the one its path leads to.
removable::Measured measure_of(std::string_view path, Threads threads = Threads::pool);

// The allocated size of the entry itself, never walking into a folder; 0 when unreadable.
std::uint64_t file_on_disk(std::string_view path);

// One entry of a `Listing`: where its name lies in the listing's names, and the type the
// listing gives it without a status call.
struct Listed {
    std::uint32_t at = 0, length = 0;
    platform::EntryType type = platform::EntryType::unknown;
};

// A folder's entries as read, in listing order.
struct Listing {
    std::string names;  // one after another, each ended by a NUL, so each goes to the system as it is
    std::vector<Listed> entries;
    int error = 0;  // the system's error number when the listing broke off, else 0

    std::string_view name(const Listed& entry) const { return std::string_view(names).substr(entry.at, entry.length); }
};

// The entries of the folder open at `folder`, read from where its descriptor stands (the
// start, for one just opened) in large batches; what was read before an error stays.
Listing listing_of(int folder);

// The folder's entries as full paths, in listing order, or "Couldn't read {}: {}".
std::expected<std::vector<std::string>, std::string> children(std::string_view folder);

// The names of the entries of the folder open at `folder`, in listing order, or the system's
// error number when it cannot be read to its end.
std::expected<std::vector<std::string>, int> names_at(int folder);

// The folder (a link to one followed) opened for listing, or "Couldn't read {}: {}".
std::expected<files::Fd, std::string> open_folder(std::string_view folder);

// The allocated size of the entry `name` of the folder open at `folder`, as file_on_disk.
std::uint64_t file_on_disk(int folder, std::string_view name);

// The status can be read, links followed.
bool exists(std::string_view path);
// A folder, links followed.
bool is_folder(std::string_view path);

// The short reason for a system error number: "not present on this Mac",
// "macOS denied permission", or "{message} (os error {n})".
std::string friendly(int error_number);

}  // namespace fs::util

// The module's first name, kept for code written against it.
namespace scan {
namespace fs_util = ::fs::util;
}
