#include "scan/tools/spacemap.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "fs/open.h"
#include "fs/pool.h"
#include "fs/size.h"
#include "fs/util.h"
#include "platform/home.h"

namespace scan::spacemap {
namespace {

using safety::tiers::Tiers;

constexpr std::string_view HIDDEN = ".DS_Store";

std::string_view last_name(std::string_view path) {
    auto cut = path.rfind('/');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Following links, as the listing shows a link to a folder as a folder.
// What the listing needs of an entry: whether it is a folder to measure later, else the
// blocks it takes itself.
struct Look {
    bool folder = false;
    std::uint64_t size = 0;
    bool link = false;
};

// One status call per entry and none for a folder the listing already names as one; only a
// link is looked at again, to see whether it leads to a folder. `name` must be followed by a
// NUL, so it goes to the system as it is.
Look look_at(int folder, std::string_view name, platform::EntryType type) {
    if (type == platform::EntryType::folder) return {true, 0};
    struct stat status;
    if (fstatat(folder, name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISDIR(status.st_mode)) return {true, 0};
    if (S_ISLNK(status.st_mode)) {
        struct stat target;
        if (fstatat(folder, name.data(), &target, 0) == 0 && S_ISDIR(target.st_mode)) return {true, 0, true};
        return {false, fs::size::allocated(status), true};
    }
    return {false, fs::size::allocated(status)};
}

// One entry as read, kept small so that sorting moves little: its name's display text and
// its own bytes live in the listing's name store.
struct Found {
    std::uint64_t size = 0;
    std::uint64_t head = 0;  // the first eight bytes of the name, big-endian: most comparisons end here
    std::uint32_t name_at = 0, name_length = 0;
    std::uint32_t raw_at = 0, raw_length = 0;
    std::uint32_t order = 0;
    platform::EntryType type = platform::EntryType::unknown;
    bool folder = false;
    bool link = false;
};

// Folders this large have their entries looked at on the walking pool, a range per thread.
constexpr std::size_t SHARED_FROM = 2048;
constexpr std::size_t SHARED_RANGE = 512;

// Names never hold a NUL, so the zero padding of a short name sorts it before any longer one
// it begins.
std::uint64_t head_of(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return head;
}

// Largest first, then by name in byte order, then in reading order.
void sort_found(std::vector<Found>& found, const std::string& names) {
    std::sort(found.begin(), found.end(), [&names](const Found& a, const Found& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.head != b.head) return a.head < b.head;
        int by_name = std::string_view(names).substr(a.name_at, a.name_length).compare(
            std::string_view(names).substr(b.name_at, b.name_length));
        if (by_name != 0) return by_name < 0;
        return a.order < b.order;
    });
}

// A folder's entries as read, each with what its status says, and the store of their names.
struct Read {
    std::vector<Found> found;
    std::string names;
};

// One status call per entry, side by side in a large folder.
void look_at_each(int fd, Read& read) {
    auto look_at_range = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Found& entry = read.found[i];
            Look look = look_at(fd, std::string_view(read.names).substr(entry.raw_at, entry.raw_length), entry.type);
            entry.folder = look.folder;
            entry.size = look.size;
            entry.link = look.link;
        }
    };
    if (read.found.size() >= SHARED_FROM) {
        fs::pool::for_ranges(read.found.size(), SHARED_RANGE, look_at_range);
    } else {
        look_at_range(0, read.found.size());
    }
}

std::expected<Read, std::string> read_folder(std::string_view folder) {
    auto opened = fs::util::open_folder(folder);
    if (!opened) return std::unexpected(opened.error());
    fs::util::Listing listing = fs::util::listing_of(opened->get());
    // Part of a folder is not the folder: a listing that broke off says why instead.
    if (listing.error != 0)
        return std::unexpected(fmt::format("Couldn't read {}: {}", text::lossy(folder), fs::util::friendly(listing.error)));
    Read read;
    read.found.reserve(listing.entries.size());
    for (const auto& entry : listing.entries) {
        if (listing.name(entry) == HIDDEN) continue;
        read.found.push_back(Found{.raw_at = entry.at, .raw_length = entry.length, .type = entry.type});
    }
    read.names = std::move(listing.names);
    look_at_each(opened->get(), read);
    return read;
}

// What takes no room is left out; the rest get their display names, in reading order.
void name_for_display(std::vector<Found>& found, std::string& names) {
    std::erase_if(found, [](const Found& entry) { return !entry.folder && entry.size == 0; });
    for (std::uint32_t i = 0; i < found.size(); ++i) {
        Found& entry = found[i];
        entry.order = i;
        std::string_view raw = std::string_view(names).substr(entry.raw_at, entry.raw_length);
        if (text::is_utf8(raw)) {
            entry.name_at = entry.raw_at;
            entry.name_length = entry.raw_length;
        } else {
            std::string shown = text::lossy(raw);
            entry.name_at = static_cast<std::uint32_t>(names.size());
            entry.name_length = static_cast<std::uint32_t>(shown.size());
            names += shown;
        }
        entry.head = head_of(std::string_view(names).substr(entry.name_at, entry.name_length));
    }
}

// The listing's records in the order found, and the folders to measure in reading order.
QuickList records_of(const Tiers& tiers, std::string_view folder, const std::vector<Found>& found,
                     std::string_view store, const safety::locks::Judge& judge) {
    QuickList result;
    result.listing.path = std::string(folder);
    auto& listed = result.listing.entries;
    listed.reserve(found.size());
    // An entry is locked where a hand-picked clean would refuse it, for the same reason: the
    // cleaning policy says which.
    std::vector<safety::locks::Entry> asked;
    asked.reserve(found.size());
    for (const Found& entry : found)
        asked.push_back({store.substr(entry.raw_at, entry.raw_length), entry.folder, entry.link});
    const std::vector<safety::locks::Lock> locks = judge(tiers, folder, asked);
    // Every entry of one folder lies in the same place, except in the few folders whose
    // entries' names decide it.
    const auto answers = tiers.answers_inside(folder);
    std::vector<std::pair<std::uint32_t, std::size_t>> folders;  // reading order, place in the listing
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Found& entry = found[i];
        if (entry.folder) folders.emplace_back(entry.order, listed.size());
        SpaceEntry& out = listed.emplace_back();
        out.path = paths::join(folder, store.substr(entry.raw_at, entry.raw_length));
        out.name = std::string(store.substr(entry.name_at, entry.name_length));
        out.size = entry.size;
        out.is_dir = out.sizing = entry.folder;
        const auto lock = i < locks.size() ? locks[i] : safety::locks::Lock::protected_data;
        out.locked = lock != safety::locks::Lock::none;
        out.lock = std::string(safety::locks::text(lock));
        out.info = answers.info ? *answers.info : tiers.describe(out.path);
        if (entry.link && entry.folder) out.linked_to = fs::open::real_path(out.path).value_or("");
    }
    // The sizing thread measures in reading order.
    std::sort(folders.begin(), folders.end());
    result.folders.reserve(folders.size());
    for (const auto& [order, at] : folders) result.folders.push_back(listed[at].path);
    return result;
}

}  // namespace

void to_json(Json& out, const SpaceRoot& root) {
    static const json::Fields<SpaceRoot> fields{"SpaceRoot", {
        {"path", &SpaceRoot::path, json::path},
        {"name", &SpaceRoot::name},
    }};
    out = json::write(fields, root);
}

void to_json(Json& out, const SpaceEntry& entry) {
    static const json::Fields<SpaceEntry> fields{"SpaceEntry", {
        {"path", &SpaceEntry::path, json::path},
        {"name", &SpaceEntry::name},
        {"size", &SpaceEntry::size},
        {"is_dir", &SpaceEntry::is_dir},
        {"sizing", &SpaceEntry::sizing},
        {"locked", &SpaceEntry::locked},
        {"lock", &SpaceEntry::lock},
        {"info", &SpaceEntry::info},
        {"linked_to", &SpaceEntry::linked_to, json::path},
    }};
    out = json::write(fields, entry);
}

void to_json(Json& out, const SpaceListing& listing) {
    static const json::Fields<SpaceListing> fields{"SpaceListing", {
        {"path", &SpaceListing::path, json::path},
        {"entries", &SpaceListing::entries},
    }};
    out = json::write(fields, listing);
}

void to_json(Json& out, const SizeUpdate& update) {
    static const json::Fields<SizeUpdate> fields{"SizeUpdate", {
        {"path", &SizeUpdate::path, json::path},
        {"size", &SizeUpdate::size},
    }};
    out = json::write(fields, update);
}

std::vector<SpaceRoot> space_roots(const std::optional<std::string>& home, std::string_view volumes) {
    std::vector<SpaceRoot> roots;
    roots.push_back({home ? *home : std::string(), "Home"});
    roots.push_back({"/", "Macintosh HD"});
    if (auto entries = fs::util::children(volumes)) {
        for (const auto& entry : *entries) {
            if (fs::util::is_folder(entry)) roots.push_back({entry, text::lossy(last_name(entry))});
        }
    }
    return roots;
}

std::vector<SpaceRoot> space_roots() { return space_roots(platform::home_folder(), VOLUMES); }

std::expected<QuickList, std::string> quick_list(const Tiers& tiers, std::string_view folder,
                                                 const safety::locks::Judge& judge) {
    auto read = read_folder(folder);
    if (!read) return std::unexpected(read.error());
    name_for_display(read->found, read->names);
    sort_found(read->found, read->names);
    return records_of(tiers, folder, read->found, read->names, judge);
}

void measure_folders(shell::App& app, const std::vector<std::string>& folders) {
    for (const auto& folder : folders) app.emit(SIZE_EVENT, Json(SizeUpdate{folder, fs::util::size_of(folder)}));
}

std::expected<SpaceListing, std::string> list_space(shell::App& app, std::string_view path,
                                                   const safety::locks::Judge& judge) {
    auto listed = quick_list(Tiers::with_real_home(), path, judge);
    if (!listed) return std::unexpected(listed.error());
    // Started before the answer: the front end keeps updates that arrive before their listing.
    threads::spawn_detached([&app, folders = std::move(listed->folders)] { measure_folders(app, folders); });
    return std::move(listed->listing);
}

}  // namespace scan::spacemap
