#pragma once
// Hidden folders in the home folder that no tool touched for 90 days, and Docker Desktop's disk.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "scan/scan.h"

namespace scan::orphans {

inline constexpr std::string_view NAME = "orphans";
inline constexpr std::chrono::seconds AGE_LIMIT{7'776'000};
// Reported only above these sizes.
inline constexpr std::uint64_t FOLDER_THRESHOLD = 10'000'000;
inline constexpr std::uint64_t DOCKER_DESKTOP_THRESHOLD = 500'000'000;
// Hidden folders of tools still in use: never candidates (compared exactly).
inline constexpr std::string_view KEEP[] = {
    ".m2",     ".ssh",    ".aws",    ".npm",    ".kube",   ".yarn",   ".gnupg",
    ".local",  ".cache",  ".cargo",  ".conda",  ".Trash",  ".docker", ".config",
    ".rustup", ".ollama", ".vscode", ".cursor", ".claude", ".gradle", ".zsh_sessions",
};

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::orphans
