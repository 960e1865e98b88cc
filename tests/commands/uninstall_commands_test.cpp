// The app scan, leftovers and uninstall rows, called the way the bridge calls them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "clean/log.h"
#include "commands/dispatch.h"
#include "support/call_row.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/files.h"
#include "support/fixture_tool.h"
#include "uninstall/installed.h"

namespace {

using support::FixtureTool;

// Each test gets a fresh fixture home and fake app, and `call` routes a row through
// `support::call_row` with that app, so every event a row emits lands on `app.events()`.
class UninstallCommands : public testing::Test {
protected:
    // The empty-object default lets rows that take no arguments, such as `start_app_scan`, be
    // called by name alone.
    commands::Outcome call(std::string_view name, const Json& args = Json::object()) {
        return support::call_row(app, name, args);
    }

    // Members are built in declaration order and destroyed in reverse, so the fake app goes away
    // before the fixture home it may still refer to.
    support::FixtureHome home;
    support::FakeApp app;
};

// The details take the identifier the app list counted by: Spotlight's only when mdls
// succeeded, asked once for the list and the app alike.
TEST(UninstallCommandsDetails, AppLeftoversTakeTheIdentifierTheAppListCountsBy) {
    // With status 0, mdls succeeds and its identifier com.example.a names the Caches folder, so
    // the cache and the logs are offered in that order. With status 1, only the Logs/A folder
    // matched by the app's name is offered.
    for (int status : {0, 1}) {
        // The home and app are declared inside the loop, so each status starts from its own files
        // and its own event list.
        support::FixtureHome home;
        support::FakeApp app;
        home.file("Library/Caches/com.example.a/blob", 4000);
        home.file("Library/Logs/A/today.log", 100);
        std::string app_path = home.app_bundle("Applications/A.app");
        // The expected sizes come from `support::allocated_tree` of each folder, not from the 4000
        // and 100 bytes written, so they compare against what the row measures on disk.
        const Json cache = {{"path", home / "Library/Caches/com.example.a"},
                            {"size", support::allocated_tree(home / "Library/Caches/com.example.a")},
                            {"used_by", Json::array()}};
        const Json logs = {{"path", home / "Library/Logs/A"},
                           {"size", support::allocated_tree(home / "Library/Logs/A")},
                           {"used_by", Json::array()}};
        FixtureTool mdls("mdls");
        mdls.set_stdout("com.example.a").set_status(status);
        auto reply = support::call_row(app, "app_leftovers", {{"appPath", app_path}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, status == 0 ? Json::array({cache, logs}) : Json::array({logs})) << status;
        // Exactly one mdls call, with the raw bundle-identifier query and the app path as its last
        // argument. So the identifier is asked once and serves both the app list and the app.
        EXPECT_EQ(mdls.calls(), (FixtureTool::Calls{{"-name", "kMDItemCFBundleIdentifier", "-raw", app_path}})) << status;
    }
}

// One reading of the installed apps serves the details of each app while nothing in the
// application folders changes; a change (here an app installed in a subfolder, whose
// identifier claims an agent) is read before the next details are answered.
TEST_F(UninstallCommands, AppLeftoversReadTheInstalledAppsOnceUntilTheirFoldersChange) {
    // Both bundles carry their identifier in an xml Info file. The agent's name begins with
    // com.example.a, so it counts as A's leftover while no installed app claims it.
    const std::string a = home.app_bundle("Applications/A.app", {"com.example.a", "", support::BundleInfo::Format::xml});
    const std::string b = home.app_bundle("Applications/B.app", {"com.example.b", "", support::BundleInfo::Format::xml});
    const std::string agent = home.file("Library/LaunchAgents/com.example.a.helper.plist", 100);
    // With mdls unreachable, identifiers can only come from the bundles themselves.
    support::redirect_to_missing("mdls");
    home.age_tree("Applications", 1);
    // This returns only the paths of the offered leftovers. A failed reply is recorded as a test
    // failure and yields an empty list, so the comparisons below still run.
    auto offered = [&](const std::string& app_path) {
        auto reply = call("app_leftovers", {{"appPath", app_path}});
        EXPECT_TRUE(reply);
        std::vector<std::string> out;
        for (const auto& leftover : reply ? *reply : Json::array()) out.push_back(leftover.at("path"));
        return out;
    };
    // The counter is process-wide and earlier tests may already have read, so only the difference
    // from this starting value is checked.
    const auto before = uninstall::installed::testing::readings();
    EXPECT_EQ(offered(a), std::vector<std::string>{agent});
    EXPECT_EQ(offered(b), std::vector<std::string>{});
    EXPECT_EQ(offered(a), std::vector<std::string>{agent});
    // Three detail calls with no change to Applications cost a single reading.
    EXPECT_EQ(uninstall::installed::testing::readings(), before + 1);

    // The new helper bundle sits one folder down and claims com.example.a.helper. Once it is read,
    // the agent belongs to an installed app and stops being offered for A.
    home.app_bundle("Applications/Utilities/A Helper.app", {"com.example.a.helper", "", support::BundleInfo::Format::xml});
    home.age_tree("Applications", 1);
    EXPECT_EQ(offered(a), std::vector<std::string>{});
    EXPECT_EQ(offered(a), std::vector<std::string>{});
    // Two calls after the change add exactly one reading, so the change is noticed once and then
    // cached again.
    EXPECT_EQ(uninstall::installed::testing::readings(), before + 2);

    // Whatever removes reads afresh, though nothing changed.
    ASSERT_TRUE(call("uninstall_apps", {{"paths", {b}}}));
    // Waiting for the done event makes sure the uninstall job has finished before the counter is
    // read.
    ASSERT_TRUE(app.wait_for("clean://done"));
    EXPECT_EQ(uninstall::installed::testing::readings(), before + 3);
    // Uninstalling B leaves A's agent in place.
    EXPECT_TRUE(support::present(agent));
}

// No bundle is created and mdls is missing, so no identifier is known. The cache named by
// com.example.a is missed, and only Logs/A, found by the app's name, is offered.
TEST_F(UninstallCommands, AppLeftoversWithoutSpotlightFindsTheNameOnly) {
    home.file("Library/Caches/com.example.a/blob", 4000);
    home.file("Library/Logs/A/today.log", 100);
    support::redirect_to_missing("mdls");
    auto reply = call("app_leftovers", {{"appPath", home / "Applications/A.app"}});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 1u);
    EXPECT_EQ(reply->at(0).at("path"), home / "Library/Logs/A");
}

// Relative, option-like and empty paths each answer an empty list rather than an error.
TEST_F(UninstallCommands, AppLeftoversTakesOnlyAbsolutePaths) {
    home.file("Library/Logs/A/today.log", 100);
    FixtureTool mdls("mdls");
    mdls.set_stdout("com.example.a");
    // The "-name" case shows that a path that is not absolute never reaches mdls, where it could
    // be read as an option.
    for (auto path : {"A.app", "Applications/A.app", "-name", ""}) {
        auto reply = call("app_leftovers", {{"appPath", path}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, Json::array()) << path;
    }
    // Zero mdls calls across all four paths.
    EXPECT_EQ(mdls.call_count(), 0u);
    // The wrong key fails the row outright, and the error names the key that was expected.
    auto missing = call("app_leftovers", {{"path", "/x"}});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("appPath"), std::string::npos);
}

// mdls prints "(null)", so the bundle identifier has to come from defaults, which answers
// com.example.viewer.
TEST_F(UninstallCommands, StartAppScanAnswersAtOnceAndStreamsTheHomeApps) {
    FixtureTool mdls("mdls"), defaults("defaults");
    mdls.set_stdout("(null)");
    defaults.set_stdout("com.example.viewer\n");
    std::string viewer = home.app_bundle("Applications/Viewer.app");
    // Two bundles are made, but only Viewer is expected among this home's items, so the scan
    // passes over the Quvel.app bundle.
    home.app_bundle("Applications/Quvel.app");

    auto reply = call("start_app_scan");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, Json(nullptr));
    ASSERT_TRUE(app.wait_for("apps://done"));
    std::vector<Json> ours;
    for (const auto& event : app.events()) {
        // Whatever a machine's own /Applications holds is not this test's.
        if (event.event == "apps://item" && event.payload.at("path").get<std::string>().starts_with(home.home()))
            ours.push_back(event.payload);
    }
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].at("path"), viewer);
    EXPECT_EQ(ours[0].at("bundle_id"), "com.example.viewer");
    // The done event comes last, after every item.
    EXPECT_EQ(app.events().back().event, "apps://done");
}

TEST_F(UninstallCommands, EmptyUninstallsWriteTheirSummaryLineAndReportZero) {
    // Both rows write the same apps-worded summary line when given no paths.
    for (auto [command, line] : {std::pair{"uninstall_apps", "0 apps uninstalled · 0 to Trash · 0 skipped"},
                                 std::pair{"uninstall_items", "0 apps uninstalled · 0 to Trash · 0 skipped"}}) {
        support::FakeApp fresh;
        std::optional<commands::Outcome> reply;
        // `commands::handle` is called directly with a fresh FakeApp, so its event list holds only
        // this command's events. The callback stores the outcome for the checks below.
        commands::handle(commands::table(), fresh, command, {{"paths", Json::array()}},
                         [&](commands::Outcome outcome) { reply = std::move(outcome); });
        ASSERT_TRUE(reply && *reply) << command;
        ASSERT_TRUE((*reply)->is_number_unsigned()) << command;  // the job's id
        ASSERT_TRUE(fresh.wait_for("clean://done")) << command;
        auto events = fresh.events();
        // The single event is the done record: an empty job emits no progress.
        ASSERT_EQ(events.size(), 1u) << command;
        EXPECT_EQ(events[0].payload, Json({{"freed_bytes", 0}, {"trashed_bytes", 0}, {"skipped", Json::array()},
                                           {"job", **reply}}));
        auto history = clean::log::read_history();
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().op, "DONE");
        EXPECT_EQ(history.back().detail, line) << command;
    }
}

// mdls is missing, so only the leftover matched by name, Logs/A, goes with the app. Logs/Other
// stays.
TEST_F(UninstallCommands, UninstallAppsMovesTheAppAndItsLeftoversThenReportsDone) {
    std::string a = home.app_bundle("Applications/A.app");
    home.file("Library/Logs/A/today.log", 100);
    home.file("Library/Logs/Other/today.log", 100);
    support::redirect_to_missing("mdls");
    ASSERT_TRUE(call("uninstall_apps", {{"paths", {a}}}));
    ASSERT_TRUE(app.wait_for("clean://done"));
    auto events = app.events();
    // The events come in this order: the app, then its leftover, then done.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].payload.at("path"), a);
    EXPECT_EQ(events[1].payload.at("path"), home / "Library/Logs/A");
    EXPECT_EQ(events[2].event, "clean://done");
    EXPECT_EQ(events[2].payload.at("skipped"), Json::array());
    // The done record's `trashed_bytes` equals the value carried by the last progress event.
    EXPECT_EQ(events[2].payload.at("trashed_bytes"), events[1].payload.at("trashed_bytes"));
    struct stat status {};
    EXPECT_NE(::lstat(a.c_str(), &status), 0);
    // Each moved item lands in .Trash under its own last path component.
    EXPECT_EQ(::lstat((home / ".Trash/A.app").c_str(), &status), 0);
    EXPECT_EQ(::lstat((home / ".Trash/A").c_str(), &status), 0);
    EXPECT_EQ(::lstat((home / "Library/Logs/Other/today.log").c_str(), &status), 0);
}

// No mdls output is set, and the rows move only the paths they were given.
TEST_F(UninstallCommands, UninstallItemsMovesExactlyTheGivenPaths) {
    std::string a = home.app_bundle("Applications/A.app");
    std::string logs = home.file("Library/Logs/A/today.log", 100);
    std::string caches = home.file("Library/Caches/A/blob", 100);
    FixtureTool mdls("mdls");
    // The sizes are measured before the call, because afterwards these paths are gone.
    auto moved = support::allocated_tree(a) + support::allocated_tree(home / "Library/Caches/A");
    ASSERT_TRUE(call("uninstall_items", {{"paths", {a, home / "Library/Caches/A"}}}));
    ASSERT_TRUE(app.wait_for("clean://done"));
    // No leftover is added: the logs named after the app stay.
    struct stat status {};
    EXPECT_EQ(::lstat((home / ".Trash/A.app").c_str(), &status), 0);
    EXPECT_EQ(::lstat((home / ".Trash/A/blob").c_str(), &status), 0);
    EXPECT_NE(::lstat(caches.c_str(), &status), 0);
    EXPECT_EQ(::lstat(logs.c_str(), &status), 0);
    // One of the two paths is an app bundle, so the summary counts one app, with the bytes summed
    // above.
    EXPECT_EQ(clean::log::read_history().back().detail,
              "1 app uninstalled · " + std::to_string(moved) + " to Trash · 0 skipped");
}

// Three malformed forms are tried: the key is missing, an element is not a string, and a string is
// given instead of an array.
TEST_F(UninstallCommands, UninstallRowsRejectBadPathsArgumentsBeforeStarting) {
    for (auto command : {"uninstall_apps", "uninstall_items"}) {
        EXPECT_FALSE(call(command, Json::object())) << command;
        EXPECT_FALSE(call(command, {{"paths", {"/a", 5}}})) << command;
        EXPECT_FALSE(call(command, {{"paths", "/a"}})) << command;
    }
    // No events at all, so each rejection happens before any job starts.
    EXPECT_TRUE(app.events().empty());
}

}  // namespace
