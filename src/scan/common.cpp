#include "scan/common.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_util.h"

namespace scan::common {

using safety::tiers::Tiers;

std::string at_home(const Tiers& tiers, std::string_view relative) { return paths::join(tiers.home(), relative); }

bool exists(std::string_view path) {
    struct stat st;
    return !paths::has_nul(path) && stat(std::string(path).c_str(), &st) == 0;
}

bool is_folder(std::string_view path) {
    struct stat st;
    return !paths::has_nul(path) && stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_real_folder(std::string_view path) {
    struct stat st;
    return !paths::has_nul(path) && lstat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_real_place(const Tiers& tiers, std::string_view relative) {
    std::string path = tiers.home();
    for (std::string_view part : paths::components(relative)) {
        path = paths::join(path, part);
        if (!is_real_folder(path)) return false;
    }
    return true;
}

std::optional<std::string_view> extension_of(std::string_view path) {
    auto name = paths::file_name(path);
    return name ? paths::extension(*name) : std::nullopt;
}

std::string lower_text(std::string_view bytes) {
    std::string out = text::lossy(bytes);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool keep(Items& items, const Tiers& tiers, std::string_view path, std::string_view category, std::uint64_t size,
          std::string_view reason, std::uint64_t above) {
    if (size <= above) return false;
    items.push_back(scan::item(tiers, path, std::string(category), size, std::string(reason)));
    return true;
}

bool keep_measured(Items& items, const Tiers& tiers, std::string_view path, std::string_view category,
                   std::string_view reason, std::uint64_t above) {
    return keep(items, tiers, path, category, fs_util::size_of(path), reason, above);
}

std::expected<void, std::string> keep_entries(Items& items, const Tiers& tiers, std::string_view folder,
                                              std::string_view category, std::string_view reason) {
    auto entries = fs_util::children(folder);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const auto& entry : *entries) keep_measured(items, tiers, entry, category, reason);
    return {};
}

Found by_size(Items items) {
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
    return items;
}

}  // namespace scan::common
