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

std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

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
