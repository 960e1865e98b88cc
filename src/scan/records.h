#pragma once
// What a scan finds, as it crosses to the front end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/item_kind.h"
#include "core/json.h"
#include "fs/removable.h"
#include "safety/tiers.h"

namespace scan {

// `path` keeps the bytes it was found under (pseudo-paths as written); `name` is text. Only
// a source that offers what a folder holds sets the kind to contents. `stays` is what of it
// the user's own removal would leave, as the source measured it (it stays on this side);
// `foreign` tells the page that part of that is another user's.
struct ScanItem {
    std::string path;
    std::string category;
    std::string name;
    std::uint64_t size = 0;
    safety::tiers::Tier tier = safety::tiers::Tier::green;
    std::string reason;
    items::Kind kind = items::Kind::entry;
    bool foreign = false;
    fs::removable::Stays stays = {};

    bool operator==(const ScanItem&) const = default;
};
void to_json(Json& out, const ScanItem& item);
// Gives the item what its measurement found stays of it.
void set_stays(ScanItem& item, const fs::removable::Stays& stays);

struct SourceResult {
    std::string source;
    std::vector<ScanItem> items;
    std::optional<std::string> skipped;

    bool operator==(const SourceResult&) const = default;
};
void to_json(Json& out, const SourceResult& result);

struct ScanSummary {
    std::uint64_t total_bytes = 0;
    std::uint32_t sources_done = 0;
    std::uint32_t sources_skipped = 0;
    bool full_disk_access = false;

    bool operator==(const ScanSummary&) const = default;
};
void to_json(Json& out, const ScanSummary& summary);

}  // namespace scan
