// Deleting a local snapshot: only a date stamp ever reaches tmutil.
#include "clean/snapshot.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using clean::snapshot::delete_snapshot;
using Calls = support::FixtureTool::Calls;

// Folds a removal result into one string: "success" when it holds a value, else its error text, so
// each expectation compares a sentence and a failure prints the refusal it got.
std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

TEST(DeleteSnapshot, OnlyADateStampEverReachesTmutil) {
    support::FixtureHome home;
    support::FixtureTool tmutil("tmutil");
    tmutil.set_stdout("Deleted local snapshot '2024-03-05-142233'\n");
    // Four spellings of one snapshot: with or without the com.apple.TimeMachine. prefix and the
    // .local suffix, even .local twice; each must come down to the bare stamp.
    const std::string accepted[] = {
        "snapshot://com.apple.TimeMachine.2024-03-05-142233.local",
        "snapshot://2024-03-05-142233",
        "snapshot://com.apple.TimeMachine.2024-03-05-142233",
        "snapshot://2024-03-05-142233.local.local",
    };
    for (const auto& path : accepted) EXPECT_EQ(message(delete_snapshot(path)), "success") << path;
    // Four accepted paths make four identical tmutil calls, each with only the subcommand and the
    // bare stamp, never the prefix or suffix.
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
    // Still four calls: no refused path started tmutil.
    EXPECT_EQ(tmutil.call_count(), std::size(accepted));
}

// tmutil's own words are bare system texts ("Invalid argument"); none reaches the user.
TEST(DeleteSnapshot, FailuresArePlainSentences) {
    support::FixtureHome home;
    const std::string path = "snapshot://com.apple.TimeMachine.2024-03-05-142233.local";
    support::FixtureTool tmutil("tmutil");
    // The scripted calls go in order: the first exits 1 with a system text on stderr, the second
    // exits 71, the third hangs 30 seconds.
    tmutil.set_status(1, 1).set_stderr("Invalid argument\n", 1);
    tmutil.set_status(71, 2);
    tmutil.set_delay(std::chrono::seconds(30), 3);
    // Both non-zero exits, whatever tmutil printed, give this same sentence.
    const std::string refused = "macOS wouldn't delete this snapshot right now. A backup may be using it; try again later.";
    EXPECT_EQ(message(delete_snapshot(path)), refused);
    EXPECT_EQ(message(delete_snapshot(path)), refused);
    // Shrinks the wait so the 30-second hang trips the timeout in 200 ms; the sentence still names
    // 5 minutes.
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    EXPECT_EQ(message(delete_snapshot(path)), "Time Machine gave no answer within 5 minutes, so the snapshot is still there.");
    // Now tmutil cannot be started at all, which has its own sentence.
    support::redirect_to_missing("tmutil");
    EXPECT_EQ(message(delete_snapshot(path)), "Couldn't run Time Machine's tmutil, so the snapshot is still there.");
}

}  // namespace
