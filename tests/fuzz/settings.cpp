// The settings file, which anything running as the user can write: any text reads as a
// record or as nothing, and a record that was read is saved in a form that reads back the same.
#include "check.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = settings::from_text(fuzz::bytes(data, size));
    if (!read) return 0;
    std::string saved = settings::to_text(*read);
    auto again = settings::from_text(saved);
    fuzz::check(again && *again == *read, "a saved record reads back unchanged");
    return 0;
}
