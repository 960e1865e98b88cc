// Between judgement and action a hostile process of the user swaps what was judged: the
// parent folder for a link into Documents, or the entry itself for a link to its namesake
// there. Every route that removes or moves must then touch nothing and say so. And an item
// that leaves after the last check is told as already gone, not by the system's text.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "core/paths.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_osascript.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"

namespace {

namespace fs = std::filesystem;
using clean::CleanRequest;
using safety::tiers::Tiers;
using support::bytes_of;

enum class Swap { parent, entry };

// The hostile process, run once, between judgement and action.
struct Hostile {
    std::string documents;
    Swap swap;
    bool done = false;
    std::string original;  // where what was judged now lies

    void operator()(const clean::Location& at) {
        if (done) return;
        done = true;
        const std::string folder = paths::parent(at.actual).value();
        if (swap == Swap::parent) {
            fs::rename(folder, folder + "-moved");
            fs::create_directory_symlink(documents, folder);
            original = folder + "-moved/" + at.name;
        } else {
            const std::string entry = folder + "/" + at.name;
            fs::rename(entry, entry + "-moved");
            fs::create_symlink(documents + "/" + at.name, entry);
            original = entry + "-moved";
        }
    }
};

// One route: where its item lies, and how a job reaches it. `run` answers the item's skip
// reason, or "done" when it claims to have removed or moved it.
struct Route {
    std::string what;
    std::string folder;  // relative to the home folder, or absolute
    std::string entry;
    std::function<std::string(const support::FixtureHome&, const std::string& path)> run;
};

std::string one_request(const support::FixtureHome& home, CleanRequest request, bool confirmed) {
    support::FakeApp app;
    auto summary = clean::run(app, Tiers(home.home(), {}, {}), {std::move(request)}, confirmed, "immediate");
    return summary.skipped.empty() ? "done" : summary.skipped[0].reason;
}

auto by_request(std::string category, bool confirmed, std::string suffix = "") {
    return [=](const support::FixtureHome& home, const std::string& path) {
        return one_request(home, {path + suffix, "item", category, 1}, confirmed);
    };
}

std::vector<Route> routes(const std::string& quicklook) {
    return {
        {"the green route", "Library/Caches", "com.example", by_request("caches", false)},
        {"the hand-picked deletion", "Downloads", "scratch.bin", by_request("manual_delete", true)},
        {"the Trash-item deletion", ".Trash", "old", by_request("trash", true)},
        {"the Trash move", "Downloads", "old.zip", by_request("downloads", false)},
        {"the hand-picked move", "Music", "song.mp3", by_request("manual", false)},
        {"the QuickLook entries", quicklook, "thumbnails.data",
         [](const support::FixtureHome& home, const std::string& path) {
             return one_request(
                 home, {paths::parent(path).value() + "/*", "QuickLook", "sandbox_caches", 1, items::Kind::contents}, false);
         }},
        {"the automatic emptying", ".Trash", "old",
         [](const support::FixtureHome& home, const std::string&) {
             auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 3); };
             return clean::auto_empty::empty_older_than(Tiers(home.home(), {}, {}), 1, later) > 0 ? "done" : "skipped";
         }},
    };
}

std::string at_home_or_absolute(const support::FixtureHome& home, const std::string& folder) {
    return paths::is_absolute(folder) ? folder : home / folder;
}

TEST(BetweenJudgementAndAction, ASwapTouchesNothingAndTheItemIsRefused) {
    for (Swap swap : {Swap::parent, Swap::entry}) {
        support::FixtureHome home;
        support::FixtureTool getconf("getconf");
        const std::string cache_dir = home.tmp() + "/folders/zz/T9x/C";
        fs::create_directories(cache_dir);
        getconf.set_stdout(cache_dir + "/\n");
        const std::string kind = swap == Swap::parent ? "parent" : "entry";

        for (const auto& route : routes(cache_dir + "/com.apple.quicklook.ThumbnailsAgent")) {
            const std::string folder = at_home_or_absolute(home, route.folder);
            const std::string item = folder + "/" + route.entry;
            fs::create_directories(folder);
            std::ofstream(item) << "junk of " << route.what;
            // Documents holds the same name, and more.
            home.text("Documents/" + route.entry, "documents' " + route.entry);
            home.text("Documents/letter.txt", "letter");
            const auto documents = support::tree_bytes(home / "Documents");
            const auto trash = support::names_in(home / ".Trash");
            const auto history = clean::log::read_history().size();

            Hostile hostile{home / "Documents", swap, false, ""};
            clean::testing::set_between([&](const clean::Location& at) { hostile(at); });
            const std::string answer = route.run(home, item);
            clean::testing::set_between({});

            const std::string context = route.what + ", " + kind + " swapped";
            ASSERT_TRUE(hostile.done) << context;
            if (route.what == "the automatic emptying") {
                EXPECT_EQ(answer, "skipped") << context;
                EXPECT_EQ(clean::log::read_history().size(), history) << context;
            } else {
                EXPECT_EQ(answer, "Refused: " + item + " changed after it was checked") << context;
            }
            EXPECT_EQ(support::tree_bytes(home / "Documents"), documents) << context;
            EXPECT_EQ(bytes_of(hostile.original), "junk of " + route.what) << context;
            if (route.folder != ".Trash") {
                EXPECT_EQ(support::names_in(home / ".Trash"), trash) << context;
            }

            // Put the place back as it was for the next route.
            fs::remove(swap == Swap::parent ? folder : item);
            fs::rename(swap == Swap::parent ? folder + "-moved" : item + "-moved", swap == Swap::parent ? folder : item);
            fs::remove(item);
        }
    }
}

// After the last check, right before the file manager's move, something else takes the item
// away, or makes the Trash something other than a folder. The move says what happened in the
// routes' own words and touches nothing else.
TEST(AfterTheLastCheck, AnItemThatLeftIsAlreadyGoneAndOtherFailuresKeepTheirSentence) {
    struct Case {
        std::string what;
        std::function<void(const support::FixtureHome&, const std::string& item)> meanwhile;
        std::string answer;  // {} stands for the item's path
        bool item_stays;
    };
    const std::vector<Case> cases = {
        {"taken elsewhere",
         [](const support::FixtureHome& home, const std::string& item) { fs::rename(item, home / "elsewhere"); },
         "Already gone. Something else removed it first.", false},
        {"the Trash made a file",
         [](const support::FixtureHome& home, const std::string&) {
             fs::remove_all(home / ".Trash");
             std::ofstream(home / ".Trash") << "not a folder";
         },
         "Couldn't move {} to the Trash: the Trash is not a real folder", true},
    };
    for (const auto& c : cases) {
        for (const std::string category : {"downloads", "manual"}) {
            support::FixtureHome home;
            support::FixtureOsascript finder("finder-fail");
            const std::string item = home / "Downloads/old.zip";
            home.text("Downloads/old.zip", "old");
            home.text("Downloads/keep.txt", "keep");
            home.folder(".Trash");
            const std::string context = c.what + ", " + category;

            bool ran = false;
            clean::testing::set_confirmed([&](const clean::Location&) {
                if (!std::exchange(ran, true)) c.meanwhile(home, item);
            });
            const std::string answer = by_request(category, false)(home, item);
            clean::testing::set_confirmed({});

            ASSERT_TRUE(ran) << context;
            EXPECT_EQ(answer, fmt::format(fmt::runtime(c.answer), item)) << context;
            EXPECT_EQ(support::present(item), c.item_stays) << context;
            if (!c.item_stays) {
                EXPECT_EQ(bytes_of(home / "elsewhere"), "old") << context;
            }
            EXPECT_EQ(bytes_of(home / "Downloads/keep.txt"), "keep") << context;
            if (fs::is_directory(home / ".Trash")) {
                EXPECT_TRUE(support::names_in(home / ".Trash").empty()) << context;
            }
            for (const auto& line : clean::log::read_history()) EXPECT_NE(line.op, "TRASH") << context;
        }
    }
}

}  // namespace
