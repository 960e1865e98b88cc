/*
 * Checks the snapshot source against a fixture tmutil, whose output, exit status and delay can be
 * set for each numbered call. The first test pins how each listing line becomes an item: the path,
 * the display name built from the date inside the line, a size of zero and the amber tier. The
 * second test covers an empty listing and the three ways listing can fail, each of which must come
 * back as a sentence instead of items.
 */
#include "scan/snapshots.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using Calls = support::FixtureTool::Calls;

// Every snapshot item carries this exact sentence as its reason, so any edit to the wording in the
// source must be made here too.
const std::string REASON = "Local Time Machine snapshots. Frees space now; macOS recreates them on its own schedule.";

// The header line, the indented line and the com.apple.os.update line give no items. The CRLF line
// is kept without its carriage return. A stamp such as 2024-03-05-142233 becomes "2024-03-05
// 14:22" with the seconds dropped, a date alone stays a date, and a line with no date is named by
// the whole line.
TEST(SnapshotsSource, OneAmberItemPerSnapshotLineInListingOrder) {
    support::FixtureHome home;
    support::FixtureTool tmutil("tmutil");
    // What `tmutil listlocalsnapshots /` prints on macOS 12 and later.
    tmutil.set_stdout(
        "Snapshots for disk /:\n"
        "com.apple.TimeMachine.2024-03-05-142233.local\n"
        "com.apple.TimeMachine.2024-03-06-091500.local\r\n"
        "  com.apple.TimeMachine.2024-03-07-000000.local\n"
        "com.apple.TimeMachine.2024-03-08.local\n"
        "com.apple.TimeMachine.com.apple.TimeMachine.2024-03-09-235959.local.local\n"
        "com.apple.TimeMachineBackup\n"
        "com.apple.os.update-1234\n");
    auto found = scan::snapshots::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found.has_value()) << found.error();

    struct Row {
        std::string line, name;
    };
    const Row rows[] = {
        {"com.apple.TimeMachine.2024-03-05-142233.local", "Snapshot 2024-03-05 14:22"},
        {"com.apple.TimeMachine.2024-03-06-091500.local", "Snapshot 2024-03-06 09:15"},
        {"com.apple.TimeMachine.2024-03-08.local", "Snapshot 2024-03-08"},
        {"com.apple.TimeMachine.com.apple.TimeMachine.2024-03-09-235959.local.local", "Snapshot 2024-03-09 23:59"},
        {"com.apple.TimeMachineBackup", "Snapshot com.apple.TimeMachineBackup"},
    };
    // Checking the count first keeps the loop from indexing past the end of found.
    ASSERT_EQ(found->size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& item = (*found)[i];
        EXPECT_EQ(item.path, "snapshot://" + rows[i].line);
        EXPECT_EQ(item.category, "snapshots");
        EXPECT_EQ(item.name, rows[i].name);
        EXPECT_EQ(item.size, 0u);
        EXPECT_EQ(item.tier, Tier::amber);
        EXPECT_EQ(item.reason, REASON);
    }
    // A single tmutil call is made for each scan, and it lists the root volume only.
    EXPECT_EQ(tmutil.calls(), (Calls{{"listlocalsnapshots", "/"}}));
}

// The second argument of each fixture setter is the number of the call it applies to, so the four
// scans below meet an empty listing, exit status 1, a 30-second delay and a missing tool, in that
// order.
TEST(SnapshotsSource, ListingsWithoutSnapshotsAndFailures) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    support::FixtureTool tmutil("tmutil");
    tmutil.set_stdout("Snapshots for disk /:\n", 1);
    tmutil.set_status(1, 2).set_stderr("Failed to list snapshots\n", 2);
    tmutil.set_delay(std::chrono::seconds(30), 3);

    auto none = scan::snapshots::scan(tiers);
    ASSERT_TRUE(none.has_value());
    // A listing with only its header counts as a source that looked and found nothing, not as a
    // skipped source.
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "macOS wouldn't list snapshots right now");
    // The 30-second delay set for the third call would stall the test, so the time limit is cut to
    // 200 ms and the timeout must surface as the same sentence as a failed exit.
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "macOS wouldn't list snapshots right now");

    // A tool that cannot be started at all gets its own sentence, distinct from one that ran and
    // failed.
    support::redirect_to_missing("tmutil");
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "Couldn't run Time Machine's tmutil, so local snapshots can't be listed");
}

}  // namespace
