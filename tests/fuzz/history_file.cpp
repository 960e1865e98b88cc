// The whole history log, which other jobs append to and anything running as the user can
// change: a damaged line hides only itself, never the lines after it.
#include <algorithm>

#include "check.h"
#include "clean/log.h"

namespace {

const clean::LogEntry LAST{1709648530000, "DONE", "", "", 42, "1 freed · 0 to Trash · 0 skipped"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view content = fuzz::bytes(data, size);
    auto entries = clean::log::entries_from_text(content);
    auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    fuzz::check(entries.size() <= lines, "at most one entry per line");

    // A good line appended after whatever the file holds is read, and read last.
    std::string appended(content);
    appended += '\n';
    appended += json::dump(Json(LAST));
    auto after = clean::log::entries_from_text(appended);
    fuzz::check(after.size() == entries.size() + 1, "an appended line adds one entry");
    fuzz::check(std::equal(entries.begin(), entries.end(), after.begin()), "the earlier entries stay as they were");
    fuzz::check(after.back() == LAST, "an appended line is read last");
    return 0;
}
