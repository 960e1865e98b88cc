// What `sysctl -n vm.swapusage` prints: any text gives a byte count for each field, and a
// number below one gives at most one of its unit.
#include <string>

#include "check.h"
#include "stats/swap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::bytes(data, size);
    for (std::string_view field : {"total", "used", "free"}) (void)stats::swap_field(text, field);

    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    fuzz::check(stats::swap_field("used = 0." + digits + "K", "used") <= 1024, "a fraction of a K is at most 1024");
    fuzz::check(stats::swap_field("used = 0." + digits + "e2K", "used") <= 1024 * 100, "a fraction of 100 K is at most that");
    return 0;
}
