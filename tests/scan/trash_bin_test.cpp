// The Trash source and the Trash view's two commands.
#include "scan/trash_bin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/dispatch.h"
#include "fs/util.h"
#include "scan/source_rows.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan_test::Row;
using scan_test::rows;
using scan_test::skipped;

namespace fs = std::filesystem;

commands::Outcome call(std::string_view name) {
    support::FakeApp app;
    commands::Outcome outcome = std::unexpected(std::string("no answer"));
    commands::handle(commands::table(), app, name, Json::object(), [&](commands::Outcome o) { outcome = std::move(o); });
    return outcome;
}

TEST(TrashBin, EveryEntryButDSStoreLargestFirstEmptyOnesKeptInListingOrder) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string trash = home / ".Trash";
    home.file(".Trash/.DS_Store", 20'000);
    home.file(".Trash/old.zip", 30'000);
    home.file(".Trash/Project/a", 40'000);
    home.file(".Trash/Project/b/c", 20'000);
    home.file(".Trash/empty.txt", 0);
    home.folder(".Trash/empty folder");
    home.file(".Trash/.ds_store", 8'000);  // compared with case

    std::vector<std::string> empties;
    auto listing = scan::fs_util::children(trash);
    for (const auto& entry : *listing) {
        if (entry.ends_with("/empty.txt") || entry.ends_with("/empty folder")) empties.push_back(entry.substr(trash.size() + 1));
    }
    ASSERT_EQ(empties.size(), 2u);
    auto found = scan::trash_bin::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {"Project", support::allocated_tree(trash + "/Project"), Tier::green},
                               {"old.zip", support::allocated(trash + "/old.zip"), Tier::green},
                               {".ds_store", support::allocated(trash + "/.ds_store"), Tier::green},
                               {empties[0], 0, Tier::green},
                               {empties[1], 0, Tier::green},
                           }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, trash + "/Project");
    EXPECT_EQ(found->front().category, "trash");
    EXPECT_EQ(found->front().reason, "Already in your Trash. Removing it here is permanent, so Quvel always asks first.");

    // The command answers the same listing for the current user.
    auto listed = call("list_trash");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, Json(*found));
}

TEST(TrashBin, OnlyDSStoreIsEmptyAndAnUnreadableTrashIsSkippedButListsEmpty) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    home.file(".Trash/.DS_Store", 6'000);
    EXPECT_EQ(skipped(scan::trash_bin::scan(tiers)), "");
    EXPECT_EQ(rows(scan::trash_bin::scan(tiers)), std::vector<Row>{});

    fs::remove_all(home / ".Trash");
    EXPECT_EQ(skipped(scan::trash_bin::scan(tiers)), "Couldn't read " + home / ".Trash" + ": not present on this Mac");
    auto listed = call("list_trash");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, Json::array());
}

TEST(TrashBin, OpenTrashStartsOpenOnTheTrashFolderAndAnswersNullEvenWhenItCannotStart) {
    support::FixtureHome home;
    {
        support::FixtureTool open("open");
        auto answered = call("open_trash");
        ASSERT_TRUE(answered);
        EXPECT_EQ(*answered, Json(nullptr));
        ASSERT_TRUE(open.wait_for_calls(1));
        EXPECT_EQ(open.calls(), (support::FixtureTool::Calls{{home / ".Trash"}}));
    }
    support::redirect_to_missing("open");
    auto answered = call("open_trash");
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, Json(nullptr));
}

}  // namespace
