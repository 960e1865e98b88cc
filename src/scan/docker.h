#pragma once
// The container tool's build cache and dangling images.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scan/scan.h"

namespace scan::docker {

inline constexpr std::string_view NAME = "docker";

// The first existing of the client's install locations, or nothing.
std::optional<std::string> docker_bin();

Found scan(const safety::tiers::Tiers& tiers);

// Bytes of a size as the client prints it ("1.5GB", "12.3kB (40%)"), decimal units; 0 when
// it cannot be read, the largest count when it is too large.
std::uint64_t parse_docker_size(std::string_view text);

// Test-only: replaces the client's install locations (an empty span restores them).
namespace testing {
void set_candidates(std::span<const std::string> candidates);
}

}  // namespace scan::docker
