// What `sysctl -n vm.swapusage` prints: any text gives a byte count for each field.
#include "check.h"
#include "stats/swap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::bytes(data, size);
    for (std::string_view field : {"total", "used", "free"}) (void)stats::swap_field(text, field);
    return 0;
}
