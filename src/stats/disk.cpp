/*
 * Finds the start-up volume's size and free space, asking the volume query first and parsing df
 * output when that gives no consistent pair.
 */
#include "stats/disk.h"

#include <string>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/volume.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace stats {
namespace {

// df counts in 1024-byte blocks.
std::uint64_t kibibytes(std::string_view field) {
    // A field that is not a number counts as 0 blocks; "976490576" gives 999926349824 bytes.
    return numbers::saturating_product(numbers::unsigned_number(field).value_or(0), 1024);
}

DiskStats from_df() { return df_figures(tool_output(sysbin::cmd("df").arg("-kP").arg("/"))); }

}  // namespace

void to_json(Json& out, const DiskStats& disk) {
    static const json::Fields<DiskStats> fields{"DiskStats", {
        {"total_bytes", &DiskStats::total_bytes},
        {"free_bytes", &DiskStats::free_bytes},
    }};
    out = json::write(fields, disk);
}

DiskStats df_figures(std::string_view output) {
    auto rows = text::lines(output);
    if (rows.size() < 2) return {};
    auto columns = text::words(rows[1]);
    // In df -kP output, index 1 is the size in blocks and index 3 is the available blocks, so a
    // row needs at least four fields.
    if (columns.size() <= 3) return {};
    return {kibibytes(columns[1]), kibibytes(columns[3])};
}

DiskStats disk_stats() { return disk_stats(volume::volume_number); }

DiskStats disk_stats(const VolumeQuery& volume) {
    auto total = volume("/", volume::TOTAL_CAPACITY);
    auto available = volume("/", volume::AVAILABLE_CAPACITY_FOR_IMPORTANT_USAGE);
    // A zero total, or more available than total, falls back to df.
    if (total && available && *total != 0 && *available <= *total) return {*total, *available};
    return from_df();
}

}  // namespace stats
