#pragma once
// What the source tests compare: each item's name, size and tier, in the source's order.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scan/scan.h"

namespace scan_test {

using safety::tiers::Tier;

struct Row {
    std::string name;
    std::uint64_t size = 0;
    Tier tier = Tier::green;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.name << ", " << row.size << ", " << safety::tiers::tier_text(row.tier) << "}";
}

// The rows of a source that looked; a skipped source has none (its sentence is tested apart).
inline std::vector<Row> rows(const scan::Found& found) {
    std::vector<Row> out;
    if (!found) return out;
    for (const auto& item : *found) out.push_back({item.name, item.size, item.tier});
    return out;
}

// The sentence of a skipped source, or "" when it looked.
inline std::string skipped(const scan::Found& found) { return found ? std::string() : found.error(); }

}  // namespace scan_test
