#pragma once
// The running system's own folders beyond macOS's system roots: locked in the safety rules
// as those are, so no route and no screen offers to remove them.
#include <span>
#include <string_view>

namespace platform {

// Absolute folders (and the few files at the root) that belong to this system itself;
// empty where macOS's own list says it all.
std::span<const std::string_view> own_system_folders();

}  // namespace platform
