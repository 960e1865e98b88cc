#pragma once
// Swap in use and allocated, as the kernel reports vm.swapusage.
#include <cstdint>
#include <string_view>

#include "core/json.h"

namespace stats {

struct SwapInfo {
    std::uint64_t used_bytes = 0;
    std::uint64_t total_bytes = 0;

    bool operator==(const SwapInfo&) const = default;
};
void to_json(Json& out, const SwapInfo& swap);

// 0 for a figure that cannot be read.
SwapInfo swap_info();

// One field of the vm.swapusage text ("total = 2048.00M  used = 1024.50M  free = ...") in
// bytes, its unit letter K, M, G or T counted in powers of 1024 and any other as 1. A
// missing field or a number that does not read gives 0; a figure beyond 64 bits gives the
// largest 64-bit value.
std::uint64_t swap_field(std::string_view text, std::string_view name);

}  // namespace stats
