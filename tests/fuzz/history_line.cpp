// One line of the history log: any bytes read as an entry or as nothing, and an entry that
// was read is written as a line that reads back the same.
#include "check.h"
#include "clean/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto entry = clean::entry_from_line(fuzz::bytes(data, size));
    if (!entry) return 0;
    auto again = clean::entry_from_line(json::dump(Json(*entry)));
    fuzz::check(again && *again == *entry, "a written entry reads back unchanged");
    return 0;
}
