#pragma once
// How loaded the machine is, for the health screens, from sysctl: swap in use
// (`vm.swapusage`) and the one-minute load average (`vm.loadavg`). Each reader has a `_from`
// twin reading the tool's output text.
#include <cstdint>
#include <string_view>

namespace monitor {

// Swap in use from vm.swapusage, its units counted in powers of 1000.
std::uint64_t swap_used();
std::uint64_t swap_used_from(std::string_view output);

// The one-minute load average from vm.loadavg.
float load_avg();
float load_avg_from(std::string_view output);

}  // namespace monitor
