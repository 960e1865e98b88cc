// Where the installed apps lie, on fixture folders: every bundle at any depth the walk
// reaches, none inside another, no link or other disk followed, and the stamp that tells
// when any of it changed.
#include "uninstall/app_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/paths.h"
#include "support/fixture_home.h"
#include "support/mount_namespace.h"

namespace {

namespace fs = std::filesystem;
using uninstall::app_folders::find;

std::vector<std::string> relative(const support::FixtureHome& home, const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& path : paths) out.push_back(path.substr(home.home().size() + 1));
    return out;
}

TEST(AppFolders, EveryBundleDownToFourFoldersBelowARootShallowOnesFirstNoneInsideABundle) {
    support::FixtureHome home;
    home.app_bundle("Applications/Top.app");
    home.app_bundle("Applications/Utilities/Helper Tool.app");
    home.app_bundle("Applications/Vendor/Suite/Tools/Deep.app");               // four below: found
    home.app_bundle("Applications/Vendor/Suite/Tools/Deeper/Too Deep.app");    // five below: not
    home.app_bundle("Applications/Top.app/Contents/Helpers/Nested Helper.app");  // the app's own
    home.app_bundle("Elsewhere/Behind A Link.app");
    home.symlink("Applications/Linked Folder", home / "Elsewhere");
    home.symlink("Applications/Linked.app", home / "Elsewhere/Behind A Link.app");
    home.text("Applications/Plain.app", "a file named as an app is one to the list");
    home.app_bundle("Applications/Shouting.APP");
    home.app_bundle("Other Root/Second.app");
    const std::vector<std::string> roots = {home / "Applications", home / "Missing Root", home / "Other Root"};

    auto found = find(roots);
    EXPECT_TRUE(found.complete);
    auto got = relative(home, found.bundles);
    // Each root in turn, level by level; within a level the listing's order is the disk's.
    auto level_of = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end() - 1, [&](const std::string& a, const std::string& b) {
        return level_of(a) < level_of(b);
    }));
    std::sort(got.begin(), got.end() - 1);
    EXPECT_EQ(got, (std::vector<std::string>{"Applications/Linked.app", "Applications/Plain.app", "Applications/Top.app",
                                             "Applications/Utilities/Helper Tool.app",
                                             "Applications/Vendor/Suite/Tools/Deep.app", "Other Root/Second.app"}));
    ASSERT_EQ(found.stamp.roots.size(), 3u);
    EXPECT_EQ(found.stamp.roots[1].error, ENOENT);
}

// A root's folders are read shallow ones first, so a maker's folder of many thousand support
// files stops the walk only below the levels whose apps are already found.
TEST(AppFolders, AFolderOfManyNamesEndsTheWalkBelowTheAppsAlreadyFound) {
    support::FixtureHome home;
    home.app_bundle("Applications/Top.app");
    home.app_bundle("Applications/Maker/Suite.app");
    home.app_bundle("Applications/Zed/Last.app");
    const std::string presets = home.folder("Applications/Maker/Presets");
    for (std::size_t i = 0; i <= uninstall::app_folders::MOST_NAMES; ++i) {
        std::ofstream(presets + "/p" + std::to_string(i));
    }
    home.app_bundle("Applications/Maker/Presets/Hidden/Never.app");
    auto found = find(std::vector<std::string>{home / "Applications"});
    EXPECT_FALSE(found.complete);
    auto got = relative(home, found.bundles);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Applications/Maker/Suite.app", "Applications/Top.app",
                                             "Applications/Zed/Last.app"}));
}

TEST(AppFolders, AnotherDiskMountedBelowARootIsNotEntered) {
    support::FixtureHome home;
    home.app_bundle("Applications/Top.app");
    const std::string disk = home.folder("Drive");
    home.app_bundle("Drive/On The Drive.app");
    const std::string at = home.folder("Applications/Mounted");
    auto ran = support::with_bind_mounts({{disk, at, true}}, [&] {
        std::string out;
        for (const auto& bundle : find(std::vector<std::string>{home / "Applications"}).bundles) out += bundle + "\n";
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, home / "Applications/Top.app\n");
}

// The stamp holds while nothing the walk read changes, and any change to where apps lie,
// to a bundle or to its Info list breaks it.
TEST(AppFolders, TheStampTellsEveryChangeToTheFoldersABundleOrItsInfoList) {
    struct Case {
        const char* what;
        std::function<void(const support::FixtureHome&)> change;
    };
    const Case cases[] = {
        {"nothing", [](const support::FixtureHome&) {}},
        {"an app installed in a subfolder", [](const support::FixtureHome& h) { h.app_bundle("Applications/Utilities/New.app"); }},
        {"an app installed at the top", [](const support::FixtureHome& h) { h.app_bundle("Applications/New.app"); }},
        {"an app removed", [](const support::FixtureHome& h) { fs::remove_all(h / "Applications/Utilities/Tool.app"); }},
        {"an app renamed", [](const support::FixtureHome& h) {
             fs::rename(h / "Applications/Utilities/Tool.app", h / "Applications/Utilities/Tool 2.app");
         }},
        {"an Info list rewritten", [](const support::FixtureHome& h) {
             h.text("Applications/Utilities/Tool.app/Contents/Info.plist", "<plist>other</plist>");
         }},
        {"a bundle's contents replaced", [](const support::FixtureHome& h) {
             fs::rename(h / "Applications/Top.app/Contents", h / "Applications/Top.app/Old");
             h.app_bundle("Applications/Top.app");
         }},
        {"a folder swapped for a link", [](const support::FixtureHome& h) {
             fs::rename(h / "Applications/Utilities", h / "Utilities elsewhere");
             fs::create_directory_symlink(h / "Utilities elsewhere", h / "Applications/Utilities");
         }},
        {"a missing root made", [](const support::FixtureHome& h) { h.folder("Other Root"); }},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        home.app_bundle("Applications/Top.app");
        home.app_bundle("Applications/Utilities/Tool.app");
        const std::vector<std::string> roots = {home / "Applications", home / "Other Root"};
        // Made a day ago: a time of the last moments would leave the stamp unsettled.
        home.age_tree("Applications", 1);
        auto found = find(roots);
        ASSERT_TRUE(found.stamp.still_holds()) << c.what;
        c.change(home);
        EXPECT_EQ(found.stamp.still_holds(), std::string_view(c.what) == "nothing") << c.what;
    }
}

// What changed in the last moments before a walk may change again within the same tick of
// the disk's clock unseen: such a stamp is never trusted.
TEST(AppFolders, AStampOfTimesFromTheLastMomentsIsNeverTrusted) {
    support::FixtureHome home;
    home.app_bundle("Applications/Top.app");
    const std::vector<std::string> roots = {home / "Applications"};
    EXPECT_FALSE(find(roots).stamp.still_holds());
    home.age_tree("Applications", 1);
    EXPECT_TRUE(find(roots).stamp.still_holds());
}

}  // namespace
