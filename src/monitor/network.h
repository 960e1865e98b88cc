#pragma once
// The network counters for the health screens, from `netstat -ib`: bytes in and out since
// the interfaces came up. `net_counters_from` reads the tool's output text.
#include <cstdint>
#include <string_view>

namespace monitor {

// Cumulative bytes in and out of the "en" interfaces, from their link-level netstat rows.
struct NetCounters {
    std::uint64_t rx = 0;
    std::uint64_t tx = 0;
};
NetCounters net_counters();
NetCounters net_counters_from(std::string_view output);

}  // namespace monitor
