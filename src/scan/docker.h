#pragma once
// The container tool's build cache and dangling images.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan.h"

namespace scan::docker {

inline constexpr std::string_view NAME = "docker";

// The first existing of the client's install locations, or nothing.
std::optional<std::string> docker_bin();

Found scan(const safety::tiers::Tiers& tiers);

// Bytes of a size as the client prints it ("1.5GB", "12.3kB (40%)"), decimal units; 0 when
// it cannot be read, the largest count when it is too large.
std::uint64_t parse_docker_size(std::string_view text);

// One row of `system df`: its "Type" and the bytes of its "Reclaimable", the empty text and
// 0 where the row has no such string.
struct ReportRow {
    std::string type;
    std::uint64_t reclaimable = 0;

    bool operator==(const ReportRow&) const = default;
};
// The rows of the report's output, one JSON value per line; a line that is not JSON is
// passed over.
std::vector<ReportRow> report_rows(std::string_view output);

using References = std::set<std::string, std::less<>>;
// The images containers use, from `ps -a --format {{.Image}}`: every line that is not
// blank, trimmed.
References images_in_use(std::string_view output);
// The dangling images' bytes, added up, from `images --filter dangling=true` with the ID, a
// tab and the size on each line; lines without a tab and images in use are left out.
std::uint64_t dangling_bytes(std::string_view output, const References& in_use);

// Test-only: replaces the client's install locations (an empty span restores them).
namespace testing {
void set_candidates(std::span<const std::string> candidates);
}

}  // namespace scan::docker
