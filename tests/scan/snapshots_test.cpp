#include "scan/snapshots.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::snapshots::delete_snapshot;
using Calls = support::FixtureTool::Calls;

const std::string REASON = "Local Time Machine snapshots. Frees space now; macOS recreates them on its own schedule.";

std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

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
    EXPECT_EQ(tmutil.calls(), (Calls{{"listlocalsnapshots", "/"}}));
}

TEST(SnapshotsSource, ListingsWithoutSnapshotsAndFailures) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    support::FixtureTool tmutil("tmutil");
    tmutil.set_stdout("Snapshots for disk /:\n", 1);
    tmutil.set_status(1, 2).set_stderr("Failed to list snapshots\n", 2);
    tmutil.set_delay(std::chrono::seconds(30), 3);

    auto none = scan::snapshots::scan(tiers);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "macOS wouldn't list snapshots right now");
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "macOS wouldn't list snapshots right now");

    support::redirect_to_missing("tmutil");
    EXPECT_EQ(scan::snapshots::scan(tiers).error(), "Couldn't run tmutil: No such file or directory (os error 2)");
}

TEST(DeleteSnapshot, OnlyADateStampEverReachesTmutil) {
    support::FixtureHome home;
    support::FixtureTool tmutil("tmutil");
    tmutil.set_stdout("Deleted local snapshot '2024-03-05-142233'\n");
    const std::string accepted[] = {
        "snapshot://com.apple.TimeMachine.2024-03-05-142233.local",
        "snapshot://2024-03-05-142233",
        "snapshot://com.apple.TimeMachine.2024-03-05-142233",
        "snapshot://2024-03-05-142233.local.local",
    };
    for (const auto& path : accepted) EXPECT_EQ(message(delete_snapshot(path)), "success") << path;
    EXPECT_EQ(tmutil.calls(), Calls(std::size(accepted), {"deletelocalsnapshots", "2024-03-05-142233"}));

    const std::pair<std::string, std::string> refused[] = {
        {"snapshot://2024-03-05-14223x", "Refused: snapshot://2024-03-05-14223x is not a snapshot date"},
        {"snapshot://2024-03-05-14223", "Refused: snapshot://2024-03-05-14223 is not a snapshot date"},
        {"snapshot://2024-03-05-1422333", "Refused: snapshot://2024-03-05-1422333 is not a snapshot date"},
        {"snapshot://2024_03-05-142233", "Refused: snapshot://2024_03-05-142233 is not a snapshot date"},
        {"snapshot://-a 2024-03-05-1", "Refused: snapshot://-a 2024-03-05-1 is not a snapshot date"},
        {"snapshot://", "Refused: snapshot:// is not a snapshot date"},
        {"snapshot:/2024-03-05-142233", "Refused: snapshot:/2024-03-05-142233 is not a snapshot"},
        {"docker://2024-03-05-142233", "Refused: docker://2024-03-05-142233 is not a snapshot"},
        {"/2024-03-05-142233", "Refused: /2024-03-05-142233 is not a snapshot"},
    };
    for (const auto& [path, sentence] : refused) EXPECT_EQ(message(delete_snapshot(path)), sentence) << path;
    EXPECT_EQ(tmutil.call_count(), std::size(accepted));
}

TEST(DeleteSnapshot, FailuresAreTmutilSentences) {
    support::FixtureHome home;
    const std::string path = "snapshot://com.apple.TimeMachine.2024-03-05-142233.local";
    support::FixtureTool tmutil("tmutil");
    tmutil.set_status(1, 1).set_stderr("\n  Failed to delete local snapshot '2024-03-05-142233'\n", 1);
    tmutil.set_status(71, 2);
    tmutil.set_delay(std::chrono::seconds(30), 3);
    EXPECT_EQ(message(delete_snapshot(path)), "tmutil: Failed to delete local snapshot '2024-03-05-142233'");
    EXPECT_EQ(message(delete_snapshot(path)), "tmutil: ");
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    EXPECT_EQ(message(delete_snapshot(path)), "tmutil: it gave no answer within 5 minutes and was stopped");
    support::redirect_to_missing("tmutil");
    EXPECT_EQ(message(delete_snapshot(path)), "tmutil: No such file or directory (os error 2)");
}

}  // namespace
