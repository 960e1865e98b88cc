#pragma once
// The Downloads listing and the installed apps that carry no Apple-silicon code: two lists of
// entries with their size and last use, largest first, for the Documents screen.
#include <cstdint>
#include <ctime>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace scan::documents {

// One listed entry. The path is kept as found; it crosses to the page in its wire form.
// `size` is what the row shows; `on_disk` the room the entry takes, which is what removing it
// gives back (less than `size` only for a sparse file, shown at its length).
struct DocFile {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t last_used_ms = 0;
    std::string note;
    std::uint64_t on_disk = 0;

    bool operator==(const DocFile&) const = default;
};
void to_json(Json& out, const DocFile& file);

// The application folders examined, in order.
inline constexpr std::string_view APP_FOLDERS[] = {"/Applications", "/Applications/Utilities"};

// Every entry of ~/Downloads not hidden by a leading ".", largest first; empty when the
// folder cannot be opened or there is no home folder. A listing that breaks off part-way
// answers "Couldn't read {}: {}" instead of the entries read so far.
std::expected<std::vector<DocFile>, std::string> scan_downloads_all();

// On an Apple-silicon Mac, the apps directly inside the application folders whose main
// executable has no arm64 code, largest first; empty on any other machine.
std::vector<DocFile> scan_unsupported_apps();
std::vector<DocFile> scan_unsupported_apps(std::span<const std::string_view> folders);

// The entry at `path` with its last use read from the file system (links followed), taking
// `size` on disk unless told otherwise after.
DocFile doc_file(std::string_view path, std::uint64_t size, std::string note);

// A file time in milliseconds since 1970; 0 when there is none or it lies before 1970.
std::uint64_t ms(std::optional<timespec> time);

}  // namespace scan::documents
