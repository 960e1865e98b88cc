#pragma once
// The duplicate and large-file finder: one pass over seven folders of the home that lists
// files of 100 MB or more and groups files whose whole content is the same. It only reads.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/sha256.h"
#include "fs/open.h"
#include "shell/app.h"

namespace scan::duplicates {

inline constexpr std::string_view EVENT = "dupes://done";

// Searched in this order, relative to the home folder.
inline constexpr std::array<std::string_view, 7> ROOTS = {
    "Downloads", "Movies", "Music", "Desktop", "Documents", "Pictures", "Library/Mobile Documents"};

// Folders with these extensions (exact, lower case) are packages and never entered.
inline constexpr std::array<std::string_view, 10> PACKAGE_EXTENSIONS = {
    "app", "pkg", "mpkg", "bundle", "aplibrary", "tvlibrary", "framework", "musiclibrary", "photolibrary",
    "photoslibrary"};

inline constexpr std::uint32_t MAX_DEPTH = 4;  // deepest folder listed; a root is 0
inline constexpr std::uint64_t LARGE_BYTES = 100'000'000;
inline constexpr std::uint64_t COMPARED_ABOVE = 999'999;
inline constexpr std::size_t READ_BYTES = 1'048'576;

// `size` is what the row shows (fs::size::shown); `on_disk` the room the file takes, which
// is what removing it gives back. `id` is the file as the finder saw it (fs::open::seen_text):
// a move of the other copies names the kept ones by it, so that one removed, replaced or
// written to since is known.
struct DupFile {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t modified_ms = 0;
    bool keep = false;
    std::string id = {};
    std::uint64_t on_disk = 0;

    bool operator==(const DupFile&) const = default;
};
void to_json(Json& out, const DupFile& file);

// Files of one content. When every name in it is one file on disk (hard links), `shared` is
// true and nothing is wasted: removing a name frees nothing.
struct DupGroup {
    std::vector<DupFile> files;
    std::uint64_t wasted = 0;
    bool shared = false;

    bool operator==(const DupGroup&) const = default;
};
void to_json(Json& out, const DupGroup& group);

// The payload of "dupes://done".
struct DupReport {
    std::vector<DupGroup> groups;
    std::vector<DupFile> large;
    std::uint64_t wasted_total = 0;

    bool operator==(const DupReport&) const = default;
};
void to_json(Json& out, const DupReport& report);

// One regular file met by the walk; the path keeps the bytes it was found under. `file` is
// which file it is, `folder` which folder holds the name: a folder reached by two ways (a
// search folder that is a link into another) shows the same entry twice.
// `size` is the file's length, which tells copies apart; `on_disk` the space it takes, which
// is what removing it gives back; `shown` what its row shows (fs::size::shown): the blocks,
// or the length where that is more.
struct Collected {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t modified_ms = 0;
    fs::open::Identity file;
    fs::open::Identity folder;
    std::uint64_t on_disk = 0;
    std::uint64_t shown = 0;
    timespec modified{};
    timespec changed{};
};

using Digest = sha256::Digest;

// Appends the regular files below `folder` (itself at `depth`), depth first in listing
// order: a subfolder's files come before those of its later siblings. Folders deeper than
// MAX_DEPTH are not listed, packages are not entered and no link below `folder` is followed.
void collect(std::string_view folder, std::uint32_t depth, std::vector<Collected>& list);

// The SHA-256 of the file's whole content, or nothing when it cannot be opened without
// following a link or blocking, is no longer a regular file, or fails to read. Reading it
// leaves its access time as it was.
std::optional<Digest> digest(const std::string& path);
// The same for a collected file, and nothing when it is no longer the file the walk saw:
// another file at its path, or another length than recorded, before or during the read.
std::optional<Digest> digest(const Collected& file);

// The duplicate groups among collected files, largest waste first. An entry collected twice
// counts once; names of one file are grouped but waste nothing.
std::vector<DupGroup> duplicate_groups(const std::vector<Collected>& files);

// The files of LARGE_BYTES or more in length, one entry per file (the first name found), each
// with its shown size, largest first, equal sizes in collection order.
std::vector<DupFile> large_files(const std::vector<Collected>& files);

// The whole search over `roots`, in order.
DupReport scan_roots(std::span<const std::string> roots);

// A file whose room on disk is its size, unless told otherwise after.
DupFile dup_file(std::string_view path, std::uint64_t size, std::uint64_t modified_ms, bool keep);

// The seven roots below `home`.
std::vector<std::string> search_roots(std::string_view home);

// The command: a search of the current user's folders on a detached thread, ending in one
// "dupes://done".
void start_duplicates_scan(shell::App& app);

}  // namespace scan::duplicates
