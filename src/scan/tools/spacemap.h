#pragma once
// The space map: the places a walk can start from, and one folder listed at a time, its
// files sized at once and its folders measured afterwards on a thread of their own.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "safety/locks.h"
#include "safety/tiers.h"
#include "shell/app.h"

namespace scan::spacemap {

inline constexpr std::string_view SIZE_EVENT = "space://size";
inline constexpr std::string_view VOLUMES = "/Volumes";

// Paths here keep the bytes they were found under; they cross to the page in their wire form.
struct SpaceRoot {
    std::string path;
    std::string name;

    bool operator==(const SpaceRoot&) const = default;
};
void to_json(Json& out, const SpaceRoot& root);

// One entry of a listing. `name` is already text, as the listing sorts by it.
struct SpaceEntry {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    bool is_dir = false;
    bool sizing = false;
    bool locked = false;
    std::string lock;  // why it is locked, as the cleaning policy refuses it: safety::locks::text
    std::string info;
    std::string linked_to;  // for a link to a folder, where it leads (no link on the way); else empty

    bool operator==(const SpaceEntry&) const = default;
};
void to_json(Json& out, const SpaceEntry& entry);

struct SpaceListing {
    std::string path;
    std::vector<SpaceEntry> entries;

    bool operator==(const SpaceListing&) const = default;
};
void to_json(Json& out, const SpaceListing& listing);

// The payload of "space://size".
struct SizeUpdate {
    std::string path;
    std::uint64_t size = 0;

    bool operator==(const SizeUpdate&) const = default;
};
void to_json(Json& out, const SizeUpdate& update);

// A listing and the folders it still has to measure, in directory-reading order.
struct QuickList {
    SpaceListing listing;
    std::vector<std::string> folders;
};

// Home (empty path when there is no home folder), the start-up volume as "/", then every
// folder of `volumes` (links followed) in directory-reading order.
std::vector<SpaceRoot> space_roots(const std::optional<std::string>& home, std::string_view volumes);
// The same for the current user and the real "/Volumes".
std::vector<SpaceRoot> space_roots();

// Lists `folder` one level deep: files by their own allocated size, folders (links to
// folders too) marked as still sizing; ".DS_Store" and entries that take no blocks are
// left out. Largest first, then by name. An entry is locked when a clean would refuse it
// picked by hand, with the reason it would give (protected data by any name, macOS's own,
// another disk mounted in it): `judge` is the cleaning policy's answer. Fails with
// "Couldn't read {}: {}", also when the listing breaks off part-way.
std::expected<QuickList, std::string> quick_list(const safety::tiers::Tiers& tiers, std::string_view folder,
                                                 const safety::locks::Judge& judge);

// What the sizing thread does: measures each folder in order and emits its "space://size".
void measure_folders(shell::App& app, const std::vector<std::string>& folders);

// The command: lists `path` with the current user's rules and, before answering, starts
// the detached sizing thread for its folders.
std::expected<SpaceListing, std::string> list_space(shell::App& app, std::string_view path,
                                                   const safety::locks::Judge& judge);

}  // namespace scan::spacemap
