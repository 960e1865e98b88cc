// The storage tools' rows, called the way the bridge calls them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "commands/dispatch.h"
#include "support/call_row.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

// Every call goes through support::call_row on the fake app.
class StorageCommands : public testing::Test {
protected:
    commands::Outcome call(std::string_view name, const Json& args = Json::object()) {
        return support::call_row(app, name, args);
    }

    // home is declared before app, so it is constructed before app and destroyed after it.
    support::FixtureHome home;
    support::FakeApp app;
};

TEST_F(StorageCommands, ListSpaceAnswersTheListingAndSizesItsFolders) {
    home.file("Projects/a/file", 9000);
    home.file("Projects/b/inner", 20'000);
    auto listing = call("list_space", {{"path", home / "Projects"}});
    ASSERT_TRUE(listing.has_value()) << listing.error();
    EXPECT_EQ(listing->dump(), R"({"path":")" + home / "Projects" + R"(","entries":[)" +
                                   R"({"path":")" + home / "Projects/a" +
                                   R"(","name":"a","size":0,"is_dir":true,"sizing":true,"locked":false,"lock":"","info":"","linked_to":""},)" +
                                   R"({"path":")" + home / "Projects/b" +
                                   R"(","name":"b","size":0,"is_dir":true,"sizing":true,"locked":false,"lock":"","info":"","linked_to":""}]})");
    // Waits for both folders' size events.
    ASSERT_TRUE(app.wait_for("space://size", 2));
    for (const auto& event : app.events()) {
        std::string folder = event.payload.at("path");
        // Each reported size equals the allocated size of the folder's tree, as computed by the
        // helper, which need not be the bytes written.
        EXPECT_EQ(event.payload.dump(),
                  R"({"path":")" + folder + R"(","size":)" + std::to_string(support::allocated_tree(folder)) + "}");
    }
}

TEST_F(StorageCommands, ListSpaceRejectsWhatItCannotList) {
    auto missing = call("list_space", {{"path", home / "none"}});
    EXPECT_EQ(missing, std::unexpected("Couldn't read " + home / "none" + ": not present on this Mac"));
    auto no_path = call("list_space");
    EXPECT_EQ(no_path,
              std::unexpected(std::string(
                  "invalid args `path` for command `list_space`: command list_space missing required key path")));
    // Neither failure started any background sizing, so no events were sent.
    EXPECT_TRUE(app.events().empty());
}

TEST_F(StorageCommands, SpaceRootsAndSystemAssetsAnswerAtOnce) {
    auto roots = call("space_roots");
    ASSERT_TRUE(roots.has_value());
    ASSERT_GE(roots->size(), 2u);
    // The home folder comes first, then "/".
    EXPECT_EQ((*roots)[0], (Json{{"path", home.home()}, {"name", "Home"}}));
    EXPECT_EQ((*roots)[1], (Json{{"path", "/"}, {"name", "Macintosh HD"}}));
    auto assets = call("system_assets");
    ASSERT_TRUE(assets.has_value());
    EXPECT_TRUE(assets->is_array());
}

// Both worker rows answer null straight away and report their results later by event, exactly once
// each, so the total is two.
TEST_F(StorageCommands, WorkerRowsAnswerNullAndReportOnceByEvent) {
    support::FixtureTool du("du");
    EXPECT_EQ(call("start_breakdown"), Json(nullptr));
    EXPECT_EQ(call("start_duplicates_scan"), Json(nullptr));
    ASSERT_TRUE(app.wait_for("storage://breakdown", 1));
    ASSERT_TRUE(app.wait_for("dupes://done", 1));
    EXPECT_EQ(app.events().size(), 2u);
}

}  // namespace
