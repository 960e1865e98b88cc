#pragma once
// Capacity and free space of the start-up volume.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/json.h"

namespace stats {

struct DiskStats {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;

    bool operator==(const DiskStats&) const = default;
};
void to_json(Json& out, const DiskStats& disk);

// One numeric property of the volume holding a path, as volume::volume_number answers it.
using VolumeQuery = std::function<std::optional<std::uint64_t>(std::string_view path, std::string_view key)>;

// The volume's total capacity and what is available for important use; when the volume
// gives no consistent pair, df's size and available figures; (0, 0) when neither answers.
DiskStats disk_stats();
// The same, asking `volume` for the volume's figures.
DiskStats disk_stats(const VolumeQuery& volume);

// Size and available space from the second line of `df -kP /` output, counted in 1024-byte
// blocks; (0, 0) without such a line of more than three fields, 0 for a field that is not a number.
DiskStats df_figures(std::string_view output);

}  // namespace stats
