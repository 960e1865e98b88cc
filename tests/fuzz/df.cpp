// What df prints for the start-up volume: any output gives two byte counts, whole 1024-byte
// blocks or the largest count.
#include <limits>

#include "check.h"
#include "stats/disk.h"

namespace {

bool whole_blocks(std::uint64_t bytes) {
    return bytes % 1024 == 0 || bytes == std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto disk = stats::df_figures(fuzz::bytes(data, size));
    fuzz::check(whole_blocks(disk.total_bytes) && whole_blocks(disk.free_bytes), "figures count whole blocks");
    return 0;
}
