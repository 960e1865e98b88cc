#pragma once
// What the scan sources share: places joined to the job's home folder, measuring a
// candidate into an item above a threshold, and the order every sorted source answers in.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "fs/open.h"
#include "fs/removable.h"
#include "safety/tiers.h"
#include "scan/scan.h"

namespace scan::common {

using Items = std::vector<ScanItem>;

// The job's home folder joined with a relative path.
std::string at_home(const safety::tiers::Tiers& tiers, std::string_view relative);

// Every component of `relative` below the home folder is a real folder: nothing on the way
// from the home folder down to the place is a link.
bool is_real_place(const safety::tiers::Tiers& tiers, std::string_view relative);

// A folder below the home folder reached without a link: the home folder opened as the job
// writes it (a home reached through a link still counts), then every folder on the way by
// its name with O_NOFOLLOW. A source reports nothing from a place it cannot reach so.
struct Place {
    fs::open::Fd fd;
    std::string path;  // the home folder joined with the relative path
};
// The place, or the listing's sentence "Couldn't read {}: {}" (a link on the way reads as
// the system's reason for refusing to follow it).
std::expected<Place, std::string> open_place(const safety::tiers::Tiers& tiers, std::string_view relative);
// The system's error number in place of the sentence.
std::expected<Place, int> reach(const safety::tiers::Tiers& tiers, std::string_view relative);

// The names in an open place, in listing order, or the listing's sentence.
std::expected<std::vector<std::string>, std::string> names_in(const Place& place);

// One entry below the home folder: its folder reached as a place, the entry itself looked at
// without following it.
struct Spot {
    Place folder;
    std::string name;
    std::string path;
    struct stat status {};  // the entry's own status
};
std::optional<Spot> spot(const safety::tiers::Tiers& tiers, std::string_view relative);
// The entry's size on disk, measured without following a link.
std::uint64_t size_of(const Spot& spot);
// The same, with what the user's own removal would leave of it.
fs::removable::Measured measure(const Spot& spot);

// The extension of the path's last component, as `paths::extension` gives it.
std::optional<std::string_view> extension_of(std::string_view path);

// The item for `path` at `size`, appended only when the size is greater than `above`
// (the default drops what measures 0). Answers whether it was appended.
bool keep(Items& items, const safety::tiers::Tiers& tiers, std::string_view path, std::string_view category,
          std::uint64_t size, std::string_view reason, std::uint64_t above = 0);
// The same for what was measured: the item carries what stays of it.
bool keep(Items& items, const safety::tiers::Tiers& tiers, std::string_view path, std::string_view category,
          const fs::removable::Measured& measured, std::string_view reason, std::uint64_t above = 0);
// The same, measuring `path` with `fs::util::size_of`: for what only ever moves to the Trash
// whole, where what the user may not remove inside it does not stay behind.
bool keep_measured(Items& items, const safety::tiers::Tiers& tiers, std::string_view path, std::string_view category,
                   std::string_view reason, std::uint64_t above = 0);
// The same, measuring `path` with `fs::util::measure_of`, for what a clean removes entry by
// entry.
bool keep_weighed(Items& items, const safety::tiers::Tiers& tiers, std::string_view path, std::string_view category,
                  std::string_view reason, std::uint64_t above = 0);

// Lists the place `relative` below the home folder and keeps every entry, measured with what
// stays of it, with one reason. Answers the listing's sentence when the place cannot be reached or listed.
std::expected<void, std::string> keep_entries(Items& items, const safety::tiers::Tiers& tiers,
                                              std::string_view relative, std::string_view category,
                                              std::string_view reason);

// Largest first; equal sizes keep the order they were found in.
Found by_size(Items items);

}  // namespace scan::common
