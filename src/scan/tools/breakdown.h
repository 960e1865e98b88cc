#pragma once
// The storage breakdown: the start-up volume divided into photos, documents, caches and
// logs, the rest of the Library, macOS and apps, and free space, measured on a worker thread.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "shell/app.h"

namespace scan::breakdown {

inline constexpr std::string_view EVENT = "storage://breakdown";

// A large Library can take minutes to walk; a disk-usage run that is still going after
// this counts as unmeasurable.
inline constexpr std::chrono::minutes DU_LIMIT{15};

struct Breakdown {
    std::uint64_t photos = 0;
    std::uint64_t documents = 0;
    std::uint64_t caches_logs = 0;
    std::uint64_t system_data = 0;
    std::uint64_t apps_system = 0;
    std::uint64_t free = 0;
    std::uint64_t total = 0;

    bool operator==(const Breakdown&) const = default;
};
void to_json(Json& out, const Breakdown& breakdown);

// The disk-usage tool's figure for the path (links followed for the path itself), in
// bytes; 0 when the path cannot be examined or the tool gives no number.
std::uint64_t dir_size(std::string_view path);

// The first word of the disk-usage tool's output as kibibytes, in bytes (0 when it is not
// an unsigned decimal number that fits).
std::uint64_t first_figure(std::string_view output);

// Measures the nine home folders in turn and derives the rest from the volume's figures.
// An empty or relative `home` stands for no home folder: nothing of it is measured and
// its kinds are 0.
Breakdown measure(std::string_view home, std::uint64_t total, std::uint64_t free);

// The command: one measurement on a detached thread, ending in one "storage://breakdown".
void start_breakdown(shell::App& app);

}  // namespace scan::breakdown
