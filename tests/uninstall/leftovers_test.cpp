// What an app left in ~/Library, on a fixture home.
#include "uninstall/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/build_config.h"
#include "core/paths.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tiers;
using uninstall::Leftover;

class Leftovers : public testing::Test {
protected:
    Leftovers() {
        // Everything an identifier "com.a" and a name "App" can name, and the traps around them.
        for (auto rel : {"Library/Caches/com.a/blob", "Library/Application Support/com.a/data",
                         "Library/Logs/com.a/today.log", "Library/Application Support/App/db",
                         "Library/Caches/App/c", "Library/Logs/App/l", "Library/Caches/Same/s",
                         "Library/Application Support/Same/s", "Library/Logs/Same/s", "Library/Caches/x/blob"}) {
            home.file(rel, 3000);
        }
        home.text("Library/Preferences/com.a.plist", "<plist/>");
        home.text("Library/Preferences/x.plist", "<plist/>");
        home.text("Library/Saved Application State/com.a.savedState/window", "w");
        home.text("Library/LaunchAgents/com.a.plist", "<plist/>");
        home.text("Library/LaunchAgents/com.a.helper.plist", "<plist/>");
        home.text("Library/LaunchAgents/x.com.a.plist", "<plist/>");
        home.text("Library/LaunchAgents/com.b.plist", "<plist/>");
        // Another app's, whose identifier goes on from this one's last word.
        home.text("Library/LaunchAgents/com.a2.launcher.plist", "<plist/>");
        home.text("Library/LaunchAgents/com.ab.plist", "<plist/>");
        // Apple's own, which a bundle may claim.
        home.file("Library/Caches/com.apple/db", 3000);
        home.file("Library/Caches/com.apple.Safari/db", 3000);
        home.text("Library/Preferences/com.apple.Safari.plist", "<plist/>");
        home.text("Library/LaunchAgents/com.apple.Safari.SafeBrowsing.plist", "<plist/>");
        home.text("Library/LaunchAgents/.hidden.plist", "<plist/>");
        home.symlink("Library/Caches/com.broken", home / "nowhere");
        home.file("Stuff/big", 20'000);
        home.symlink("Library/Caches/com.live", home / "Stuff");
        home.file("Library/Caches/zoom.us/c", 100);
    }

    std::vector<std::string> found(std::string_view id, std::string_view name) {
        std::vector<std::string> out;
        for (const auto& leftover : uninstall::leftovers::find(tiers, id, name, {})) {
            EXPECT_TRUE(paths::strictly_inside(home / "Library", leftover.path)) << leftover.path;
            EXPECT_FALSE(paths::has_dotdot(leftover.path)) << leftover.path;
            out.push_back(leftover.path.substr(home.home().size() + 1));
        }
        return out;
    }

    support::FixtureHome home;
    Tiers tiers{home.home(), {}, {}};
};

TEST_F(Leftovers, CandidatesByIdentifierAndNameSortedByComponents) {
    using V = std::vector<std::string>;
    EXPECT_EQ(found("com.a", "App"), (V{
                                         "Library/Application Support/App",
                                         "Library/Application Support/com.a",
                                         "Library/Caches/App",
                                         "Library/Caches/com.a",
                                         "Library/LaunchAgents/com.a.helper.plist",
                                         "Library/LaunchAgents/com.a.plist",
                                         "Library/Logs/App",
                                         "Library/Logs/com.a",
                                         "Library/Preferences/com.a.plist",
                                         "Library/Saved Application State/com.a.savedState",
                                     }));
}

TEST_F(Leftovers, UnusableIdentifiersAndNamesGiveNoCandidates) {
    using V = std::vector<std::string>;
    struct Case {
        std::string_view id, name;
        V expected;
    };
    const Case cases[] = {
        {"/x", "", {}},                     // would reach Caches/x and Preferences/x.plist
        {"com.a/../../..", "", {}},         // climbs out of Library
        {".", "", {}},                      // Caches itself, and every hidden agent
        {"..", "", {}},                     // Library itself
        {"", ".", {}},
        {"", "..", {}},
        {"", "/x", {}},
        {"", "", {}},
        {"Same", "Same", {"Library/Application Support/Same", "Library/Caches/Same", "Library/Logs/Same"}},
        {"", "App", {"Library/Application Support/App", "Library/Caches/App", "Library/Logs/App"}},
        // An agent counts when its name is the identifier, a dot and more: not when the
        // identifier's last word goes on, nor when it only contains the identifier.
        {"com.a.p", "", {}},
        {"com.a.helper", "", {"Library/LaunchAgents/com.a.helper.plist"}},
        // An identifier of one word, or with an empty word, names nobody's files.
        {"Same", "", {}},
        {"com.", "", {}},
        {".com.a", "", {}},
        {"com..a", "", {}},
        // Apple's domain, in whatever case, is nobody's to claim: only the name counts.
        {"com.apple", "", {}},
        {"com.apple.Safari", "", {}},
        {"COM.Apple.Safari", "", {}},
        {"com.apple.Safari", "App", {"Library/Application Support/App", "Library/Caches/App", "Library/Logs/App"}},
        // A link is no leftover, whether or not it leads anywhere: only what lies there is.
        {"com.broken", "", {}},
        {"com.live", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.id, c.name), c.expected) << "id \"" << c.id << "\" name \"" << c.name << "\"";
    }
}

// What another installed app claims stays out: a name its longer identifier begins, followed
// by "." or the end. What an app with the same identifier, or the same name where apps keep
// files by name, uses too is found naming that app.
TEST_F(Leftovers, WhatAnotherInstalledAppClaimsIsLeftOutAndWhatACopyUsesTooSaysSo) {
    using V = std::vector<std::string>;
    const V all = found("com.a", "App");
    auto without = [&](V gone) {
        V out = all;
        std::erase_if(out, [&](const std::string& path) { return std::find(gone.begin(), gone.end(), path) != gone.end(); });
        return out;
    };
    const std::string elsewhere = "/Applications/Other.app";
    auto other = [&](std::string id, std::string name = "") {
        return uninstall::leftovers::Other{elsewhere, std::move(id), std::move(name)};
    };
    const V by_id = {"Library/Application Support/com.a", "Library/Caches/com.a", "Library/LaunchAgents/com.a.helper.plist",
                     "Library/LaunchAgents/com.a.plist", "Library/Logs/com.a", "Library/Preferences/com.a.plist",
                     "Library/Saved Application State/com.a.savedState"};
    const V by_name = {"Library/Application Support/App", "Library/Caches/App", "Library/Logs/App"};
    struct Case {
        const char* what;
        std::string_view id, name;
        uninstall::leftovers::Others others;
        V own;     // the app's alone
        V shared;  // the app's, and the other's too
    };
    const Case cases[] = {
        {"a longer identifier", "com.a", "App", {other("com.a.helper")}, without({"Library/LaunchAgents/com.a.helper.plist"}), {}},
        {"a longer identifier with nothing here", "com.a", "App", {other("com.a.viewer")}, all, {}},
        {"the same identifier, another copy", "com.a", "App", {other("com.a")}, without(by_id), by_id},
        {"a shorter one", "com.a.helper", "", {other("com.a")}, {"Library/LaunchAgents/com.a.helper.plist"}, {}},
        {"one that only goes on from the last word", "com.a", "App", {other("com.ab"), other("com.a2.launcher")}, all, {}},
        {"one that holds the name further in", "com.a", "App", {other("x.com.a")}, all, {}},
        {"Apple's, which owns no names", "com.a", "App", {other("com.a.helper"), other("com.apple.a")},
         without({"Library/LaunchAgents/com.a.helper.plist"}), {}},
        {"another app of the same name", "com.a", "App", {other("", "App")}, without(by_name), by_name},
        {"another app named after this identifier", "com.a", "App", {other("", "com.a")},
         without({"Library/Application Support/com.a", "Library/Caches/com.a", "Library/Logs/com.a"}),
         {"Library/Application Support/com.a", "Library/Caches/com.a", "Library/Logs/com.a"}},
        {"a name another app's identifier owns", "", "zoom.us", {other("zoom.us")}, {}, {}},
        {"a name no identifier owns", "", "zoom.us", {other("zoom.usx"), other("zoom")}, {"Library/Caches/zoom.us"}, {}},
    };
    for (const auto& c : cases) {
        V own, shared;
        for (const auto& leftover : uninstall::leftovers::find(tiers, c.id, c.name, c.others)) {
            const std::string rel = leftover.path.substr(home.home().size() + 1);
            if (leftover.used_by.empty()) {
                own.push_back(rel);
            } else {
                EXPECT_EQ(leftover.used_by, V{elsewhere}) << c.what << ": " << rel;
                shared.push_back(rel);
            }
        }
        EXPECT_EQ(own, c.own) << c.what;
        EXPECT_EQ(shared, c.shared) << c.what;
    }
}

// Nothing the program itself keeps is an app's leftover, whatever the app is called or
// claims: what the program's identifier names, and its name where apps keep files by name.
TEST(ProgramsOwn, NoAppsLeftoversWhateverItsNameOrIdentifier) {
    support::FixtureHome home;
    const std::string id = build::APP_ID, product = build::PRODUCT_NAME;
    for (const std::string& rel : {"Library/Caches/" + id, "Library/Logs/" + id, "Library/Application Support/" + id,
                                   "Library/Caches/" + product, "Library/Application Support/" + product,
                                   "Library/Caches/" + product + " 2", "Library/Caches/" + id + ".helper"}) {
        home.file(rel + "/data", 100);
    }
    for (const std::string& rel : {"Library/Preferences/" + id + ".plist", "Library/LaunchAgents/" + id + ".plist",
                                   "Library/LaunchAgents/" + id + ".helper.plist"}) {
        home.text(rel, "<plist/>");
    }
    home.text("Library/Saved Application State/" + id + ".savedState/w", "w");
    const std::string parent = id.substr(0, id.rfind('.'));
    struct Case {
        std::string id, name;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {id, product + " 2", {"Library/Caches/" + product + " 2"}},
        {id, product, {}},
        {"", product, {}},
        {id + ".helper", "Helper", {}},
        {parent, "Other", {}},  // its agents are the program's
    };
    const Tiers tiers(home.home(), {}, {});
    for (const auto& c : cases) {
        std::vector<std::string> out;
        for (const auto& leftover : uninstall::leftovers::find(tiers, c.id, c.name, {})) {
            out.push_back(leftover.path.substr(home.home().size() + 1));
        }
        EXPECT_EQ(out, c.found) << c.id << " " << c.name;
    }
}

TEST_F(Leftovers, SizesAreDiskUse) {
    auto leftovers = uninstall::leftovers::find(tiers, "com.a", "App", {});
    ASSERT_EQ(leftovers.size(), 10u);
    EXPECT_EQ(leftovers[0], (Leftover{home / "Library/Application Support/App",
                                      support::allocated_tree(home / "Library/Application Support/App"), {}}));
    EXPECT_GT(leftovers[0].size, 0u);
    EXPECT_EQ(leftovers[8], (Leftover{home / "Library/Preferences/com.a.plist",
                                      support::allocated(home / "Library/Preferences/com.a.plist"), {}}));
}

TEST_F(Leftovers, MissingLaunchAgentsFolderGivesTheOthers) {
    support::FixtureHome bare;
    bare.file("Library/Caches/com.a/blob", 100);
    std::filesystem::remove_all(bare / "Library/LaunchAgents");
    auto leftovers = uninstall::leftovers::find(Tiers(bare.home(), {}, {}), "com.a", "", {});
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].path, bare / "Library/Caches/com.a");
}

TEST(LeftoverJson, KeysInOrderAndThePathInItsWireForm) {
    EXPECT_EQ(json::dump(Json(Leftover{"/Users/u/Library/Caches/a\xff", 4096, {"/Applications/A\xff 2.app"}})),
              "{\"path\":\"/Users/u/Library/Caches/a%FF\",\"size\":4096,\"used_by\":[\"/Applications/A%FF 2.app\"]}");
}

}  // namespace
