#pragma once
// The container tool's build cache and dangling images.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scan/scan.h"

namespace scan::docker {

// The first existing of the client's install locations, or nothing.
std::optional<std::string> docker_bin();

Found scan(const safety::tiers::Tiers& tiers);

// Test-only: replaces the client's install locations (an empty span restores them).
namespace testing {
void set_candidates(std::span<const std::string> candidates);
}

}  // namespace scan::docker
