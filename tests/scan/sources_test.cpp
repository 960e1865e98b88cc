// The source table and the real scan over it on a fixture home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "commands/dispatch.h"
#include "scan/scan.h"
#include "support/fake_app.h"
#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using safety::tiers::Tiers;

// Sixteen source names in table order. The real-scan test below also uses this count to size the
// expected event stream.
constexpr std::string_view ORDER[] = {
    "caches",      "logs",      "trash",     "installers",   "xcode",   "dev_caches", "app_datacaches", "sandbox_caches",
    "docker",      "snapshots", "ios_backups", "ai_models",  "downloads", "node_modules", "orphans", "protected",
};

TEST(Sources, RowsFollowTheFixedOrder) {
    std::vector<std::string_view> names;
    for (const auto& source : scan::sources()) names.push_back(source.name);
    EXPECT_THAT(names, testing::ElementsAreArray(ORDER));
}

// start_scan through the command table, every external tool faked: sixteen pairs with
// matching names, then one summary whose total leaves out red items.
TEST(Sources, TheRealScanReportsEverySourceOnceAndLeavesRedItemsOutOfTheTotal) {
    // Fixture files give three sources something to find; every external tool is faked, so no
    // result depends on the host machine.
    support::FixtureHome home;
    home.file("Library/Caches/com.example/blob", 40'000);
    home.file(".Trash/old.zip", 20'000);
    // With Mail protected, these bytes are reported as red items and must be kept out of
    // total_bytes.
    home.file("Library/Mail/V10/a.emlx", 30'000);  // red while Mail is protected
    support::FixtureTool tmutil("tmutil");
    tmutil.set_stdout("Snapshots for disk /:\ncom.apple.TimeMachine.2024-03-05-142210.local\n");
    support::FixtureTool getconf("getconf");
    getconf.set_stdout(home / "private/var/folders/xx/C/\n");
    support::FixtureDocker docker(home.root() + "/bin");
    // A Docker daemon that cannot be reached still lets every other source run.
    docker.tool.set_status(1).set_stderr("Cannot connect to the Docker daemon at unix:///var/run/docker.sock.\n");

    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, "start_scan", Json::object(), [&](commands::Outcome o) { reply = o; });
    // start_scan replies at once with a successful outcome, and the scan itself then goes on,
    // reporting through events.
    ASSERT_TRUE(reply && reply->has_value());
    ASSERT_TRUE(app.wait_for("scan://done", 1, 60'000));
    auto events = app.events();
    const std::size_t rows = std::size(ORDER);
    ASSERT_EQ(events.size(), 2 * rows + 1);

    std::map<std::string, int> seen;
    std::uint64_t total = 0, red = 0;
    std::uint32_t done = 0, skipped = 0;
    // The loop steps over current/source pairs and stops before the final summary event.
    for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
        ASSERT_EQ(events[i].event, "scan://current");
        ASSERT_EQ(events[i + 1].event, "scan://source");
        const Json& result = events[i + 1].payload;
        // The current event's payload must name the same source as the result that follows it.
        EXPECT_EQ(events[i].payload, result["source"]);
        ++seen[result["source"].get<std::string>()];
        // A non-null skipped field counts the source as skipped, and its items are neither read
        // nor added to the total.
        if (!result["skipped"].is_null()) {
            ++skipped;
            continue;
        }
        ++done;
        for (const auto& item : result["items"]) {
            EXPECT_EQ(item["category"], result["source"]);
            (item["tier"] == "red" ? red : total) += item["size"].get<std::uint64_t>();
        }
    }
    EXPECT_EQ(seen.size(), rows);
    // Only the Mail files are red, so the red sum must equal their allocated size exactly.
    EXPECT_EQ(red, support::allocated_tree(home / "Library/Mail"));
    // This is a lower bound, because other sources may also find bytes in the fixture home.
    EXPECT_GE(total, support::allocated_tree(home / "Library/Caches") + support::allocated(home / ".Trash/old.zip"));
    EXPECT_EQ(events.back().event, "scan://done");
    // The summary must report the same non-red total and the same done and skipped counts as the
    // per-source events add up to.
    EXPECT_EQ(events.back().payload, (Json{{"total_bytes", total},
                                           {"sources_done", done},
                                           {"sources_skipped", skipped},
                                           {"full_disk_access", true}}));
}

}  // namespace
