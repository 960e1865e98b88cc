// Apps beside each other on real folders: an app one folder down, two copies of one app,
// a second copy of the program itself. Through the list, the details and the uninstall, each
// app's files stay with it, and what one copy shares with another stays while that one does.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "clean/log.h"
#include "core/build_config.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "uninstall/apps.h"
#include "uninstall/uninstall.h"

namespace {

using safety::tiers::Tiers;
using Format = support::BundleInfo::Format;

// Every Library file named in `rels` (relative to the home), a folder's with a file inside.
void lay_out(const support::FixtureHome& home, const std::vector<std::string>& rels, char fill) {
    for (const auto& rel : rels) home.file(rel.ends_with(".plist") ? rel : rel + "/data", 3000, fill);
}

std::vector<std::string> full(const support::FixtureHome& home, std::vector<std::string> rels) {
    std::sort(rels.begin(), rels.end());
    for (auto& rel : rels) rel = home / rel;
    return rels;
}

std::vector<std::string> paths_of(const std::vector<uninstall::Leftover>& leftovers, bool shared) {
    std::vector<std::string> out;
    for (const auto& leftover : leftovers) {
        if (leftover.used_by.empty() != shared) out.push_back(leftover.path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The app list's record of each app, by path.
std::map<std::string, uninstall::apps::AppInfo> listed(const support::FixtureHome& home) {
    support::FakeApp events;
    const Tiers tiers(home.home(), {}, {});
    uninstall::apps::scan(events, tiers, uninstall::installed::default_roots(tiers));
    std::map<std::string, uninstall::apps::AppInfo> out;
    for (const auto& event : events.events()) {
        if (event.event != "apps://item") continue;
        uninstall::apps::AppInfo info;
        info.path = event.payload.at("path");
        info.leftover_bytes = event.payload.at("leftover_bytes");
        info.leftover_count = event.payload.at("leftover_count");
        for (const auto& leftover : event.payload.at("leftovers")) {
            info.leftovers.push_back({leftover.at("path"), leftover.at("size"), leftover.at("used_by")});
        }
        out[info.path] = info;
    }
    return out;
}

clean::CleanSummary uninstall_apps(std::vector<std::string> paths) {
    support::FakeApp events;
    uninstall::uninstall_apps(events, std::move(paths));
    EXPECT_TRUE(events.wait_for("clean://done"));
    clean::CleanSummary summary;
    for (const auto& event : events.events()) {
        if (event.event != "clean://done") continue;
        summary.trashed_bytes = event.payload.at("trashed_bytes");
        for (const auto& item : event.payload.at("skipped")) {
            summary.skipped.push_back({item.at("name"), item.at("path"), item.at("reason"), item.at("size")});
        }
    }
    return summary;
}

// The home's picture without what the uninstall may change on its own: the Trash, the
// history log, and the paths it was meant to move.
std::map<std::string, std::string> untouched(const support::FixtureHome& home, const std::vector<std::string>& moved) {
    auto tree = support::tree_fingerprint(home.home());
    const std::string data = std::string("Library/Application Support/") + build::APP_ID;
    std::erase_if(tree, [&](const auto& entry) {
        const std::string& rel = entry.first;
        // The data folder itself is made for the history when it is missing.
        if (rel.starts_with(".Trash") || rel == data || rel == data + "/activity.log.jsonl") return true;
        return std::any_of(moved.begin(), moved.end(), [&](const std::string& gone) {
            const std::string g = gone.substr(home.home().size() + 1);
            return rel == g || rel.starts_with(g + "/");
        });
    });
    return tree;
}

// An app one folder down is installed as much as one at the top: what its identifier claims
// is its own, whichever of the two has the longer identifier and wherever each lies.
TEST(AppsBesideEachOther, AnAppInASubfolderKeepsWhatItsIdentifierClaims) {
    support::redirect_to_missing("mdls");
    struct Case {
        const char* what;
        std::string suite, tool;  // com.acme.suite, and com.acme.suite.tool which extends it
        bool remove_suite;
    };
    const Case cases[] = {
        {"the longer identifier in Utilities", "Applications/Acme Suite.app",
         "Applications/Utilities/Acme Suite Helper Tool.app", true},
        {"the shorter identifier in a maker's folder", "Applications/Acme/Acme Suite.app",
         "Applications/Acme Suite Helper Tool.app", true},
        {"the longer one removed from Utilities", "Applications/Acme Suite.app",
         "Applications/Utilities/Acme Suite Helper Tool.app", false},
    };
    const std::vector<std::string> suite_own = {
        "Library/Application Support/Acme Suite", "Library/Caches/com.acme.suite",
        "Library/LaunchAgents/com.acme.suite.plist", "Library/LaunchAgents/com.acme.suite.updater.plist",
        "Library/Preferences/com.acme.suite.plist"};
    const std::vector<std::string> tool_own = {
        "Library/Application Support/Acme Suite Helper Tool", "Library/Caches/com.acme.suite.tool",
        "Library/LaunchAgents/com.acme.suite.tool.plist", "Library/LaunchAgents/com.acme.suite.tool.login.plist",
        "Library/Preferences/com.acme.suite.tool.plist"};
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string suite = home.app_bundle(c.suite, {"com.acme.suite", "", Format::xml}, 1000);
        const std::string tool = home.app_bundle(c.tool, {"com.acme.suite.tool", "", Format::binary}, 1000);
        lay_out(home, suite_own, 's');
        lay_out(home, tool_own, 't');

        auto list = listed(home);
        ASSERT_EQ(list.size(), 2u) << c.what;
        EXPECT_EQ(paths_of(list[suite].leftovers, false), full(home, suite_own)) << c.what;
        EXPECT_EQ(paths_of(list[tool].leftovers, false), full(home, tool_own)) << c.what;

        const std::string removed = c.remove_suite ? suite : tool;
        const auto& own = c.remove_suite ? suite_own : tool_own;
        EXPECT_EQ(paths_of(uninstall::app_leftovers(removed), false), full(home, own)) << c.what;

        auto moved = full(home, own);
        moved.push_back(removed);
        const auto before = untouched(home, moved);
        auto summary = uninstall_apps({removed});
        EXPECT_TRUE(summary.skipped.empty()) << c.what;
        for (const auto& gone : moved) EXPECT_FALSE(support::present(gone)) << c.what << ": " << gone;
        // The other app, its bundle and its files, byte for byte.
        EXPECT_EQ(untouched(home, moved), before) << c.what;
        EXPECT_TRUE(support::present(c.remove_suite ? tool : suite)) << c.what;
    }
}

// Everything two copies of one app (the same identifier) left in the Library.
const std::vector<std::string> ACME_SHARED = {
    "Library/Application Support/com.acme", "Library/Caches/com.acme",
    "Library/LaunchAgents/com.acme.helper.plist", "Library/LaunchAgents/com.acme.plist",
    "Library/Logs/com.acme", "Library/Preferences/com.acme.plist",
    "Library/Saved Application State/com.acme.savedState"};

class TwoCopies : public testing::Test {
protected:
    TwoCopies() {
        support::redirect_to_missing("mdls");
        lay_out(home, ACME_SHARED, 'a');
        lay_out(home, {"Library/Application Support/Acme", "Library/Caches/Acme 2"}, 'n');
    }

    support::FixtureHome home;
    const std::string first = home.app_bundle("Applications/Acme.app", {"com.acme", "", Format::xml}, 1000);
    const std::string second = home.app_bundle("Applications/Acme 2.app", {"com.acme", "", Format::binary}, 1000);
};

// One copy goes with what it alone has; what both use stays, byte for byte, with the copy
// that stays, and the list, the details and the summary say so.
TEST_F(TwoCopies, UninstallingOneLeavesWhatTheOtherStillUses) {
    auto list = listed(home);
    ASSERT_EQ(list.size(), 2u);
    const std::string own_name = home / "Library/Caches/Acme 2";
    EXPECT_EQ(paths_of(list[second].leftovers, false), std::vector<std::string>{own_name});
    EXPECT_EQ(paths_of(list[second].leftovers, true), full(home, ACME_SHARED));
    EXPECT_EQ(list[second].leftover_count, 1u);
    EXPECT_EQ(list[second].leftover_bytes, support::allocated_tree(own_name));
    EXPECT_EQ(list[first].leftover_bytes, support::allocated_tree(home / "Library/Application Support/Acme"));
    for (const auto& leftover : list[first].leftovers) {
        if (!leftover.used_by.empty()) {
            EXPECT_EQ(leftover.used_by, std::vector<std::string>{second}) << leftover.path;
        }
    }

    auto details = uninstall::app_leftovers(second);
    EXPECT_EQ(paths_of(details, true), full(home, ACME_SHARED));
    for (const auto& leftover : details) {
        if (!leftover.used_by.empty()) {
            EXPECT_EQ(leftover.used_by, std::vector<std::string>{first}) << leftover.path;
        }
    }

    const std::vector<std::string> moved = {second, own_name};
    const auto before = untouched(home, moved);
    auto summary = uninstall_apps({second});
    ASSERT_EQ(summary.skipped.size(), ACME_SHARED.size());
    for (std::size_t i = 0; i < ACME_SHARED.size(); ++i) {
        EXPECT_EQ(summary.skipped[i].path, home / ACME_SHARED[i]);
        EXPECT_EQ(summary.skipped[i].reason, "Kept: another copy at " + first + " still uses it.");
    }
    for (const auto& gone : moved) EXPECT_FALSE(support::present(gone)) << gone;
    EXPECT_EQ(untouched(home, moved), before);
    EXPECT_EQ(summary.trashed_bytes, support::allocated_tree(home / ".Trash"));
}

// Both copies in one job: what they share goes once, counted once, and nothing of it is
// told as gone before the job came to it.
TEST_F(TwoCopies, UninstallingBothInOneJobMovesWhatTheyShareOnce) {
    std::vector<std::string> moved = full(home, ACME_SHARED);
    moved.insert(moved.end(), {first, second, home / "Library/Application Support/Acme", home / "Library/Caches/Acme 2"});
    std::uint64_t bytes = 0;
    for (const auto& path : moved) bytes += support::allocated_tree(path);
    const auto before = untouched(home, moved);

    auto summary = uninstall_apps({first, second});
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.trashed_bytes, bytes);
    EXPECT_EQ(support::allocated_tree(home / ".Trash"), bytes);
    for (const auto& gone : moved) EXPECT_FALSE(support::present(gone)) << gone;
    EXPECT_EQ(untouched(home, moved), before);
    std::map<std::string, int> lines;
    for (const auto& entry : clean::log::read_history()) {
        if (entry.op != "DONE") ++lines[entry.op + " " + entry.path];
    }
    EXPECT_EQ(lines.size(), moved.size());
    for (const auto& path : moved) EXPECT_EQ(lines["TRASH " + path], 1) << path;
    EXPECT_EQ(clean::log::read_history().back().detail,
              fmt::format("2 apps uninstalled · {} to Trash · 0 skipped", bytes));
}

// The details were read while a copy was the only one; the uninstall of its ticked leftovers
// comes after the other copy is installed: what that copy uses stays all the same.
TEST_F(TwoCopies, ADetailedUninstallKeepsWhatACopyInstalledSinceTheDetailsUses) {
    std::filesystem::remove_all(first);
    std::vector<std::string> asked = {second};
    for (const auto& leftover : uninstall::app_leftovers(second)) {
        EXPECT_TRUE(leftover.used_by.empty()) << leftover.path;
        asked.push_back(leftover.path);
    }
    ASSERT_EQ(asked.size(), ACME_SHARED.size() + 2);
    home.app_bundle("Applications/Acme.app", {"com.acme", "", Format::xml}, 1000);
    const std::vector<std::string> moved = {second, home / "Library/Caches/Acme 2"};
    const auto before = untouched(home, moved);

    support::FakeApp events;
    uninstall::uninstall_items(events, asked);
    ASSERT_TRUE(events.wait_for("clean://done"));
    const auto done = events.events().back().payload;
    ASSERT_EQ(done.at("skipped").size(), ACME_SHARED.size());
    EXPECT_EQ(done.at("skipped")[0].at("reason"), "Kept: another copy at " + first + " still uses it.");
    EXPECT_EQ(untouched(home, moved), before);
    for (const auto& gone : moved) EXPECT_FALSE(support::present(gone)) << gone;
}

// A second copy of the program is an app like another, but nothing the running program
// keeps is ever its leftover, whatever the copy is called: its data, what its identifier
// names and what its name names stay byte for byte.
TEST(AppsBesideEachOther, ASecondCopyOfTheProgramTakesNothingOfTheRunningOnesAlong) {
    support::redirect_to_missing("mdls");
    support::FixtureHome home;
    const std::string id = build::APP_ID;
    settings::save(settings::Settings{"trash", 7, {}, true, {}});
    home.app_bundle(std::string("Applications/") + build::PRODUCT_NAME + ".app", {id, "", Format::xml}, 1000);
    const std::string copy = home.app_bundle(std::string("Applications/") + build::PRODUCT_NAME + " 2.app",
                                             {id, "", Format::binary}, 1000);
    const std::string product = build::PRODUCT_NAME;
    lay_out(home,
            {"Library/Caches/" + id, "Library/Logs/" + id, "Library/Preferences/" + id + ".plist",
             "Library/Saved Application State/" + id + ".savedState", "Library/LaunchAgents/" + id + ".plist",
             "Library/LaunchAgents/" + id + ".helper.plist", "Library/Application Support/" + id + "/data",
             "Library/Caches/" + product, "Library/Application Support/" + product, "Library/Logs/" + product},
            'q');
    const std::string own_name = home.file("Library/Caches/" + product + " 2/c", 2000);

    auto list = listed(home);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(paths_of(list[copy].leftovers, false), std::vector<std::string>{home / ("Library/Caches/" + product + " 2")});
    EXPECT_TRUE(paths_of(list[copy].leftovers, true).empty());
    auto details = uninstall::app_leftovers(copy);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].path, home / ("Library/Caches/" + product + " 2"));

    const std::vector<std::string> moved = {copy, home / ("Library/Caches/" + product + " 2")};
    const auto before = untouched(home, moved);
    auto summary = uninstall_apps({copy});
    EXPECT_TRUE(summary.skipped.empty());
    for (const auto& gone : moved) EXPECT_FALSE(support::present(gone)) << gone;
    EXPECT_EQ(untouched(home, moved), before);
}

}  // namespace
