/*
 * Turns the output of `tmutil listlocalsnapshots /` into amber snapshot items, and derives display
 * names and date stamps from snapshot names. scan runs the tool under a time limit and passes its
 * standard output to listed, which keeps each line that starts with the Time Machine prefix.
 * pretty_name and date_stamp both strip a name through bare_stamp first, so repeated prefixes and
 * endings never reach their checks.
 */
#include "scan/snapshots.h"

#include <fmt/format.h>

#include <chrono>

#include "core/text.h"
#include "sysbin.h"

namespace scan::snapshots {
namespace {

using namespace std::chrono_literals;

// tmutil waits on the backup daemon; a daemon that hangs must not hold the scan.
constexpr auto LIST_LIMIT = 30s;

constexpr std::string_view PREFIX = "com.apple.TimeMachine.";
constexpr std::string_view SUFFIX = ".local";

// Strips every leading prefix and every trailing ending, not just one of each, so
// "com.apple.TimeMachine.com.apple.TimeMachine.A.local.local" leaves "A".
std::string_view bare_stamp(std::string_view name) {
    while (name.starts_with(PREFIX)) name.remove_prefix(PREFIX.size());
    while (name.ends_with(SUFFIX)) name.remove_suffix(SUFFIX.size());
    return name;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four digits, "-", two, "-", two, "-", six.
bool is_date_stamp(std::string_view stamp) {
    // 17 is the 4, 2, 2 and 6 digits plus three dashes, which sit at indexes 4, 7 and 10.
    if (stamp.size() != 17) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? stamp[i] != '-' : !is_digit(stamp[i])) return false;
    }
    return true;
}

}  // namespace

std::string pretty_name(std::string_view name) {
    std::string_view rest = bare_stamp(name);
    auto dash = rest.rfind('-');
    // Only a stamp whose last dash is followed by exactly six characters gets the hour and minute
    // split, so "X-142233" becomes "Snapshot X 14:22"; anything else is shown whole.
    if (dash != std::string_view::npos && rest.size() - dash - 1 == 6) {
        std::string_view time = rest.substr(dash + 1);
        // Cutting inside a character would show broken text.
        if (is_ascii(time)) return fmt::format("Snapshot {} {}:{}", rest.substr(0, dash), time.substr(0, 2), time.substr(2, 2));
    }
    return fmt::format("Snapshot {}", rest);
}

std::vector<ScanItem> listed(std::string_view output) {
    std::vector<ScanItem> items;
    const std::string listing = text::lossy(output);
    for (auto line : text::lines(listing)) {
        // Lines without the prefix are skipped. For each kept line, the whole line, not its bare
        // stamp, follows SCHEME in the path.
        if (!line.starts_with("com.apple.TimeMachine")) continue;
        // Size stays 0 because the listing gives no size for a snapshot.
        items.push_back(ScanItem{
            .path = std::string(SCHEME) + std::string(line),
            .category = "snapshots",
            .name = pretty_name(line),
            .size = 0,
            .tier = safety::tiers::Tier::amber,
            .reason = "Local Time Machine snapshots. Frees space now; macOS recreates them on its own schedule.",
        });
    }
    return items;
}

Found scan(const safety::tiers::Tiers&) {
    auto listing = sysbin::run(sysbin::cmd("tmutil").arg("listlocalsnapshots").arg("/"), LIST_LIMIT);
    // The system's bare error text ("No such file or directory (os error 2)") says nothing
    // the user could act on.
    if (!listing) return std::unexpected(std::string(NO_TMUTIL));
    // The tool started but exited unsuccessfully, so the source answers with a sentence instead of
    // items.
    if (!listing->success()) return std::unexpected(std::string("macOS wouldn't list snapshots right now"));
    return listed(listing->out);
}

std::optional<std::string_view> date_stamp(std::string_view name) {
    std::string_view stamp = bare_stamp(name);
    if (!is_date_stamp(stamp)) return std::nullopt;
    return stamp;
}

}  // namespace scan::snapshots
