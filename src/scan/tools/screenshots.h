#pragma once
// The screenshot listing: image files in the home folder that Spotlight flags as screen
// captures or whose names say so, newest first. It remembers what it answered, and the
// thumbnail and reveal commands (thumbnails.h) act on nothing else.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "scan/tools/documents.h"

namespace scan::screenshots {

// One screenshot. The path is kept as found; it crosses to the page in its wire form.
struct Shot {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t taken_ms = 0;
    std::string folder;

    bool operator==(const Shot&) const = default;
};
void to_json(Json& out, const Shot& shot);

// Most paths given to one mdls run.
inline constexpr std::size_t MDLS_BATCH = 400;
// Deepest level the name walk reaches: the home folder is level 0, files at this level are
// seen, folders at it are not entered.
inline constexpr int WALK_DEPTH = 6;

// The canonical paths (absolute, every link resolved) of the last listing's shots, and
// those of them whose thumbnail could not be rendered, by path and modification time in
// ms: a failure is not tried again until the file changes or the next listing.
namespace found_set {
struct Set {
    std::mutex lock;
    std::unordered_set<std::string> paths;
    std::set<std::pair<std::string, std::uint64_t>> unrenderable;
};
extern Set SEEN;
}  // namespace found_set

// Finds, confirms and sorts the screenshots, then makes them the only paths the thumbnail
// and reveal commands accept. Never fails: what cannot be read is left out.
std::vector<Shot> list_screenshots();

// The longest screencapture location taken, as macOS's paths are bounded (PATH_MAX).
inline constexpr std::size_t LONGEST_LOCATION = 1024;

// Where macOS saves screenshots: the screencapture location when it is one line of at most
// LONGEST_LOCATION bytes naming an absolute, existing folder that is not a package, else
// ~/Desktop (empty when there is no home).
std::string screenshot_dir();

// The regular files (links followed) with an image extension directly inside `folder`.
std::vector<std::string> candidate_files(std::string_view folder);

// The image files up to WALK_DEPTH levels below `home` whose names look like screenshots,
// never entering links, hidden folders, the folders of tools and libraries, or another file
// system mounted below `home`.
std::vector<std::string> walk_home_for_named(std::string_view home);

// The paths of one `mdls -name kMDItemIsScreenCapture` run's output flagged as captures:
// the header line before each value names its file, and a run given a single file prints
// none. `batch` is what the run was given.
std::vector<std::string> captures_in(std::string_view output, std::span<const std::string> batch);

// The screencapture location as written, "~" and "~/..." taken as inside `home`.
std::string expand_home(std::string_view value, const std::string& home);

// The last component's extension, lower-cased, is one of png jpg jpeg tif tiff gif bmp pdf heic.
bool has_image_ext(std::string_view path);

// The lower-cased name begins with one of the names macOS gives screenshots in its languages.
bool looks_like_screenshot(std::string_view name);

using text::lower_case;

using documents::ms;

}  // namespace scan::screenshots
