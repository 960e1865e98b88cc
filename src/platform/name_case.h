#pragma once
// Whether the volume that holds a path tells names apart by case. macOS volumes mostly do not
// (~/documents is ~/Documents there); Linux file systems always do.
#include <optional>
#include <string>

namespace platform {

// True when names on the volume holding `path` are compared without regard to case.
bool names_ignore_case(const std::string& path);

// What the platform itself answers, without the tests' override.
bool volume_ignores_case(const std::string& path);

// Test-only: every volume answers `ignore` (nothing: the platform's own answer again).
namespace testing {
void set_names_ignore_case(std::optional<bool> ignore);
}

}  // namespace platform
