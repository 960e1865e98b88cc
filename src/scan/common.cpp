/*
 * Helpers the scan sources share. A place is reached below the job's home folder by
 * fs::open::open_below_home and keeps its descriptor with the joined path, and listing and
 * measuring then go through that descriptor. keep turns a measurement into an item only above a
 * threshold. Failures come out as an error number from reach, or as the sentence "Couldn't read
 * {path}: {reason}" from open_place and names_in, which keep_entries passes on.
 */
#include "scan/common.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"
#include "fs/util.h"

namespace scan::common {

using safety::tiers::Tiers;

std::string at_home(const Tiers& tiers, std::string_view relative) { return paths::join(tiers.home(), relative); }

bool is_real_place(const Tiers& tiers, std::string_view relative) { return reach(tiers, relative).has_value(); }

std::expected<Place, int> reach(const Tiers& tiers, std::string_view relative) {
    auto folder = fs::open::open_below_home(tiers.home(), relative);
    if (!folder) return std::unexpected(folder.error());
    // The path is rebuilt with at_home, so it reads as the job names the place.
    return Place{std::move(*folder), at_home(tiers, relative)};
}

std::expected<Place, std::string> open_place(const Tiers& tiers, std::string_view relative) {
    auto place = reach(tiers, relative);
    if (!place) {
        return std::unexpected(
            fmt::format("Couldn't read {}: {}", text::lossy(at_home(tiers, relative)), fs::util::friendly(place.error())));
    }
    return std::move(*place);
}

std::expected<std::vector<std::string>, std::string> names_in(const Place& place) {
    // Lists through the place's descriptor, so the names come from the folder that was reached.
    auto names = fs::util::names_at(place.fd.get());
    if (!names) {
        return std::unexpected(
            fmt::format("Couldn't read {}: {}", text::lossy(place.path), fs::util::friendly(names.error())));
    }
    return std::move(*names);
}

std::optional<Spot> spot(const Tiers& tiers, std::string_view relative) {
    auto name = paths::file_name(relative);
    auto parent = paths::parent(relative);
    if (!name || !parent) return std::nullopt;
    // Only the parent is reached as a place; the last component is then examined with fstatat, so
    // it alone may be a link.
    auto folder = reach(tiers, *parent);
    if (!folder) return std::nullopt;
    Spot found{std::move(*folder), std::string(*name), at_home(tiers, relative), {}};
    // A link gives its own status; an entry gone since its folder was reached gives nothing.
    if (fstatat(found.folder.fd.get(), found.name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return found;
}

std::uint64_t size_of(const Spot& spot) { return fs::util::size_at(spot.folder.fd.get(), spot.name); }

fs::removable::Measured measure(const Spot& spot) { return fs::util::measure_at(spot.folder.fd.get(), spot.name); }

std::optional<std::string_view> extension_of(std::string_view path) {
    auto name = paths::file_name(path);
    return name ? paths::extension(*name) : std::nullopt;
}

bool keep(Items& items, const Tiers& tiers, std::string_view path, std::string_view category, std::uint64_t size,
          std::string_view reason, std::uint64_t above) {
    // A size equal to the threshold is dropped: with above at 10'000'000, exactly 10'000'000 bytes
    // gives no item and 10'000'001 gives one.
    if (size <= above) return false;
    items.push_back(scan::item(tiers, path, std::string(category), size, std::string(reason)));
    return true;
}

bool keep(Items& items, const Tiers& tiers, std::string_view path, std::string_view category,
          const fs::removable::Measured& measured, std::string_view reason, std::uint64_t above) {
    // Stays are set only after an append, so items.back() is the new item.
    if (!keep(items, tiers, path, category, measured.bytes, reason, above)) return false;
    scan::set_stays(items.back(), measured.stays);
    return true;
}

bool keep_measured(Items& items, const Tiers& tiers, std::string_view path, std::string_view category,
                   std::string_view reason, std::uint64_t above) {
    return keep(items, tiers, path, category, fs::util::size_of(path), reason, above);
}

bool keep_weighed(Items& items, const Tiers& tiers, std::string_view path, std::string_view category,
                  std::string_view reason, std::uint64_t above) {
    return keep(items, tiers, path, category, fs::util::measure_of(path), reason, above);
}

std::expected<void, std::string> keep_entries(Items& items, const Tiers& tiers, std::string_view relative,
                                              std::string_view category, std::string_view reason) {
    auto place = open_place(tiers, relative);
    if (!place) return std::unexpected(std::move(place.error()));
    auto names = names_in(*place);
    if (!names) return std::unexpected(std::move(names.error()));
    // Entries are measured through the folder's descriptor; one measuring 0 is dropped without
    // stopping the rest.
    for (const auto& name : *names) {
        keep(items, tiers, paths::join(place->path, name), category, fs::util::measure_at(place->fd.get(), name),
             reason);
    }
    return {};
}

Found by_size(Items items) {
    // Sizes 5 (A), 9, 5 (B) come out 9, A, B: stable_sort keeps equal sizes in the order found.
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

}  // namespace scan::common
