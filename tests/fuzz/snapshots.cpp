// tmutil's snapshot listing, and the snapshot names that come back from the page to be
// deleted: items are text, and only a bare date stamp is ever handed to tmutil.
#include "check.h"
#include "scan/snapshots.h"

namespace {

bool is_stamp(std::string_view stamp) {
    if (stamp.size() != 17) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    return true;
}

void check_name(std::string_view name) {
    auto stamp = scan::snapshots::date_stamp(name);
    if (stamp) fuzz::check(is_stamp(*stamp), "only a date stamp reaches tmutil");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view output = fuzz::bytes(data, size);
    for (const auto& item : scan::snapshots::listed(output)) {
        fuzz::check(item.path.starts_with("snapshot://com.apple.TimeMachine"), "items are snapshot paths");
        fuzz::check_text(item.path, "item paths are text");
        fuzz::check_text(item.name, "item names are text");
    }
    fuzz::check_text(scan::snapshots::pretty_name(text::lossy(output)), "names of text are text");

    check_name(output);
    check_name(std::string("com.apple.TimeMachine.") + std::string(output));
    return 0;
}
