/*
 * Lists one folder for the space map and measures its sub-folders afterwards. list_space gets a
 * quick listing from quick_list, in which files carry their on-disk size and folders are only
 * marked as sizing. It then hands the folder paths to a detached thread, which emits one
 * SIZE_EVENT per folder with that folder's full size. space_roots offers the home folder, the
 * start-up volume and each folder under the volumes path as starting points. The to_json functions
 * produce the wire form, with paths encoded for the page.
 */
#include "scan/spacemap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "core/wire_path.h"
#include "fs/fs_util.h"
#include "platform/folder_reader.h"
#include "platform/home.h"

namespace scan::spacemap {
namespace {

using safety::tiers::Tiers;

constexpr std::string_view HIDDEN = ".DS_Store";

// Returns everything after the last "/", or the whole string when there is none, so
// "/Volumes/Disk" gives "Disk".
std::string_view last_name(std::string_view path) {
    auto cut = path.rfind('/');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Following links, as the listing shows a link to a folder as a folder.
bool is_folder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Resolves the name relative to the open folder and follows links (flags 0), so a link to a folder
// counts as a folder.
bool is_folder_at(int folder, std::string_view name) {
    struct stat status;
    return fstatat(folder, std::string(name).c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void to_json(Json& out, const SpaceRoot& root) {
    out = Json::object();
    out["path"] = wire::encode(root.path);
    out["name"] = root.name;
}

void to_json(Json& out, const SpaceEntry& entry) {
    out = Json::object();
    out["path"] = wire::encode(entry.path);
    out["name"] = entry.name;
    out["size"] = entry.size;
    out["is_dir"] = entry.is_dir;
    out["sizing"] = entry.sizing;
    out["locked"] = entry.locked;
    out["info"] = entry.info;
}

void to_json(Json& out, const SpaceListing& listing) {
    out = Json::object();
    out["path"] = wire::encode(listing.path);
    out["entries"] = listing.entries;
}

void to_json(Json& out, const SizeUpdate& update) {
    out = Json::object();
    out["path"] = wire::encode(update.path);
    out["size"] = update.size;
}

std::vector<SpaceRoot> space_roots(const std::optional<std::string>& home, std::string_view volumes) {
    std::vector<SpaceRoot> roots;
    // Without a home folder the Home root is still offered, with an empty path.
    roots.push_back({home ? *home : std::string(), "Home"});
    roots.push_back({"/", "Macintosh HD"});
    // If the volumes folder cannot be read, only the two fixed roots are offered. Only entries
    // that resolve to folders are added.
    if (auto entries = fs_util::children(volumes)) {
        for (const auto& entry : *entries) {
            if (is_folder(entry)) roots.push_back({entry, text::lossy(last_name(entry))});
        }
    }
    return roots;
}

std::vector<SpaceRoot> space_roots() { return space_roots(platform::home_folder(), VOLUMES); }

std::expected<QuickList, std::string> quick_list(const Tiers& tiers, std::string_view folder) {
    auto opened = fs_util::open_folder(folder);
    if (!opened) return std::unexpected(opened.error());
    const int fd = *opened;
    QuickList result;
    result.listing.path = std::string(folder);
    auto& listed = result.listing.entries;
    {
        // One status call per file and none per folder: the listing's own entry types say
        // which is which, and only what may be a link is asked again.
        std::vector<char> buffer;
        platform::FolderReader reader(fd, buffer);
        std::string_view name;
        platform::EntryType type;
        while (reader.next(name, type)) {
            if (name == HIDDEN) continue;
            SpaceEntry entry;
            // A folder type decides at once. Any entry type other than a regular file, such as a
            // link or an unknown type, is checked again through fstatat.
            entry.is_dir = type == platform::EntryType::folder ||
                           (type != platform::EntryType::regular && is_folder_at(fd, name));
            if (entry.is_dir) {
                entry.sizing = true;
            } else {
                entry.size = fs_util::file_on_disk(fd, name);
                // Files that take no room on disk are left out of the listing.
                if (entry.size == 0) continue;
            }
            entry.path = paths::join(folder, name);
            entry.name = text::lossy(name);
            // The Trash folder is emptied through the Trash screen, never moved as a whole.
            entry.locked = tiers.is_system_locked(entry.path) || tiers.is_trash_folder(entry.path);
            entry.info = tiers.describe(entry.path);
            if (entry.is_dir) result.folders.push_back(entry.path);
            listed.push_back(std::move(entry));
        }
    }
    // The descriptor is closed only after the reader's block has ended, so the reader is gone
    // before its folder is closed.
    close(fd);
    // Sorts largest first and breaks ties by name. The sort is stable, so entries that compare
    // equal keep the order they were read in.
    std::stable_sort(listed.begin(), listed.end(), [](const SpaceEntry& a, const SpaceEntry& b) {
        if (a.size != b.size) return a.size > b.size;
        return a.name < b.name;
    });
    return result;
}

void measure_folders(shell::App& app, const std::vector<std::string>& folders) {
    // Measures folders one at a time in listing order, and each emits its own update as soon as
    // its size is known.
    for (const auto& folder : folders) app.emit(SIZE_EVENT, Json(SizeUpdate{folder, fs_util::size_of(folder)}));
}

std::expected<SpaceListing, std::string> list_space(shell::App& app, std::string_view path) {
    auto listed = quick_list(Tiers::with_real_home(), path);
    if (!listed) return std::unexpected(listed.error());
    // Started before the answer: the front end keeps updates that arrive before their listing.
    threads::spawn_detached([&app, folders = std::move(listed->folders)] { measure_folders(app, folders); });
    return std::move(listed->listing);
}

}  // namespace scan::spacemap
