// The uninstaller in a hostile home: Library folders replaced by links into Documents, a
// folder flipped while the uninstall runs, an app named after the program itself.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "core/build_config.h"
#include "core/paths.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "uninstall/uninstall.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tiers;
using support::bytes_of;
using support::present;

// Documents' own files, the program's data folder aside (the history is written wherever
// the data folder leads: that is not what these tests look at).
std::map<std::string, std::string> documents_of(const support::FixtureHome& home) {
    // Keys are paths relative to Documents, so matching by prefix drops the program's data folder
    // and everything under it, along with any other entry whose name begins with the identifier.
    auto tree = support::tree_bytes(home / "Documents");
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with(build::APP_ID); });
    return tree;
}

// Keeps the leftovers' own order and drops their sizes and users.
std::vector<std::string> leftover_paths(const std::vector<uninstall::Leftover>& leftovers) {
    std::vector<std::string> out;
    for (const auto& leftover : leftovers) out.push_back(leftover.path);
    return out;
}

// Six homes: each of three Library folders is replaced by a link to Documents, once as a plain
// symlink and once as an unfollowable link; in each, neither the leftover list nor the uninstall
// may reach anything in Documents.
TEST(HostileUninstall, ALibraryFolderLinkedIntoDocumentsGivesNothingOfDocuments) {
    for (std::string folder : {"Logs", "Caches", "Application Support"}) {
        for (bool unfollowable : {false, true}) {
            support::FixtureHome home;
            const std::string h = home.home();
            const std::string app = home.app_bundle("Applications/Ledgerly.app");
            support::FixtureTool mdls("mdls");
            // The identifier com.ledgerly and the name Ledgerly both name a folder in Documents,
            // so any leftover found through the link would be the user's books.
            mdls.set_stdout("com.ledgerly\n");
            for (const char* name : {"Ledgerly", "com.ledgerly"}) {
                home.text(std::string("Documents/") + name + "/books.ledger", "the user's books");
                // Junk goes in a Library folder other than the one linked (Caches when Logs is
                // linked, Logs otherwise), so real leftovers sit beside the link.
                home.text("Library/" + std::string(folder == "Logs" ? "Caches" : "Logs") + "/" + name + "/x", "junk");
            }
            // The real folder must be gone first: creating a symlink fails when the path already
            // exists.
            fs::remove_all(h + "/Library/" + folder);
            std::unique_ptr<support::UnfollowableLink> deep;
            if (unfollowable) {
                deep = std::make_unique<support::UnfollowableLink>(home, h + "/Library/" + folder, h + "/Documents");
            } else {
                fs::create_directory_symlink(h + "/Documents", h + "/Library/" + folder);
            }
            const auto documents = documents_of(home);
            const std::string context = folder + (unfollowable ? ", unfollowable link" : ", plain link");
            const Tiers tiers(h, {}, {});

            // A leftover under the linked folder's path would resolve into Documents.
            for (const auto& path : leftover_paths(uninstall::app_leftovers(tiers, app)))
                EXPECT_FALSE(paths::contains(h + "/Library/" + folder, path)) << context << ": " << path;

            support::FakeApp events;
            // The link is not a leftover, so nothing is refused or skipped; only the bundle and
            // the real junk move.
            auto summary = uninstall::run(events, tiers, {app});
            EXPECT_TRUE(summary.skipped.empty()) << context;
            EXPECT_EQ(documents_of(home), documents) << context;
            EXPECT_TRUE(present(h + "/.Trash/Ledgerly.app")) << context;
            // Whatever names the Trash gives its entries, none may hold the user's books.
            for (const auto& name : support::names_in(h + "/.Trash"))
                EXPECT_FALSE(present(h + "/.Trash/" + name + "/books.ledger")) << context;
        }
    }
}

TEST(HostileUninstall, AFolderFlippedWhileItemsMoveNeverLetsDocumentsGo) {
    support::FixtureHome home;
    const std::string h = home.home();
    std::vector<std::string> items;
    // Two hundred items give the flipper many chances to catch a move mid-way; {:03} names them
    // item-000 to item-199, each with a Documents twin of the same name.
    for (int i = 0; i < 200; ++i) {
        std::string name = fmt::format("item-{:03}", i);
        home.text("Library/Logs/" + name + "/log", "junk");
        home.text("Documents/" + name + "/draft", "the user's draft");
        items.push_back(h + "/Library/Logs/" + name);
    }
    const auto documents = documents_of(home);

    // A process of the user flips ~/Library/Logs between the real folder and a link into
    // Documents for as long as the uninstall runs.
    std::atomic<bool> running{true};
    // Each pass sets the real folder aside, puts a link to Documents in its place for about 200
    // microseconds, then puts the real folder back for 3 milliseconds; errors are ignored so a
    // failed step just waits for the next pass.
    std::thread flipper([&] {
        const std::string logs = h + "/Library/Logs", aside = h + "/Library/Logs-real";
        std::error_code ignored;
        while (running) {
            fs::rename(logs, aside, ignored);
            fs::create_directory_symlink(h + "/Documents", logs, ignored);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            fs::remove(logs, ignored);
            fs::rename(aside, logs, ignored);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    support::FakeApp events;
    auto summary = uninstall::trash_all(events, Tiers(h, {}, {}), uninstall::measure(items));
    // The loop body always finishes by restoring the real folder, so after the join Logs is real
    // again before anything is checked.
    running = false;
    flipper.join();

    EXPECT_EQ(documents_of(home), documents);
    // What the history says moved is in the Trash, and is what lay in the real folder.
    std::size_t moved = 0;
    for (const auto& entry : clean::log::read_history()) {
        if (entry.op != "TRASH") continue;
        ++moved;
        // file_name gives an optional; every recorded path is expected to have a last component.
        auto name = paths::file_name(entry.path).value();
        EXPECT_EQ(entry.path, h + "/Library/Logs/" + std::string(name));
        // "junk" in the Trash copy shows the item came from the real folder, not its Documents
        // twin.
        EXPECT_EQ(bytes_of(h + "/.Trash/" + std::string(name) + "/log"), "junk") << entry.path;
    }
    // Every item is accounted for exactly once, either moved or skipped.
    EXPECT_EQ(moved + summary.skipped.size(), items.size());
    for (const auto& name : support::names_in(h + "/.Trash")) EXPECT_FALSE(present(h + "/.Trash/" + name + "/draft"));
}

TEST(HostileUninstall, AnItemSwappedBetweenJudgementAndTheMoveIsRefused) {
    // With parent set, Caches itself becomes a link to Documents; otherwise the item alone becomes
    // a link to its Documents twin.
    for (bool parent : {true, false}) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text("Library/Caches/com.ledgerly/cache.db", "junk");
        home.text("Documents/com.ledgerly/books.ledger", "the user's books");
        const auto documents = documents_of(home);
        const std::string item = h + "/Library/Caches/com.ledgerly";
        bool done = false;
        // The hook runs between the check of a location and its move; done makes it swap only
        // once.
        clean::testing::set_between([&](const clean::Location&) {
            if (done) return;
            done = true;
            const std::string swapped = parent ? h + "/Library/Caches" : item;
            // Renaming keeps the real content aside and frees the name for the link.
            fs::rename(swapped, swapped + "-moved");
            fs::create_directory_symlink(parent ? h + "/Documents" : h + "/Documents/com.ledgerly", swapped);
        });
        support::FakeApp events;
        auto summary = uninstall::trash_all(events, Tiers(h, {}, {}), uninstall::measure({item}));
        // An empty hook clears the swap so later tests are not affected.
        clean::testing::set_between({});

        ASSERT_EQ(summary.skipped.size(), 1u);
        EXPECT_EQ(summary.skipped[0].reason, "Refused: " + item + " changed after it was checked");
        EXPECT_EQ(documents_of(home), documents);
        EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
        auto history = clean::log::read_history();
        // Exactly one SKIP for the item and then DONE: no TRASH line is written for it.
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].op, "SKIP");
        EXPECT_EQ(history[0].path, item);
        EXPECT_EQ(history[1].op, "DONE");
    }
}

// An app named and identified as the program: nothing the program keeps is its leftover.
TEST(HostileUninstall, AnAppNamedAfterTheProgramNeverTakesItsDataAlong) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string own = h + "/Library/Application Support/" + build::APP_ID;
    // The whitelist holds Projects/keep, checked again by the clean at the end.
    settings::save(settings::Settings{"immediate", 0, {h + "/Projects/keep"}, true, {}});
    // A history line written beforehand, so the check below can show the history was kept and not
    // replaced.
    clean::log::append(clean::LogEntry{1, "FREE", "x", "/x", 1, "", ""});
    home.text("Projects/keep/notes.txt", "kept");
    // The bundle bears the program's identifier as its name, and mdls reports the same identifier
    // for it.
    const std::string app = home.app_bundle(std::string("Applications/") + build::APP_ID + ".app");
    home.text(std::string("Library/Caches/") + build::APP_ID + "/c", "junk");
    support::FixtureTool mdls("mdls");
    mdls.set_stdout(std::string(build::APP_ID) + "\n");
    const auto settings_before = bytes_of(settings::settings_file());

    const Tiers tiers = Tiers::with_real_home();
    EXPECT_THAT(leftover_paths(uninstall::app_leftovers(tiers, app)), testing::IsEmpty());
    support::FakeApp events;
    auto summary = uninstall::run(events, tiers, {app});
    EXPECT_TRUE(summary.skipped.empty());
    // The Caches folder named by the identifier stays with its junk even though the app claims
    // that identifier.
    EXPECT_EQ(bytes_of(h + "/Library/Caches/" + build::APP_ID + "/c"), "junk");
    // Asked for outright, by either command, it is refused like any protection.
    auto asked = uninstall::trash_all(events, tiers, uninstall::measure({own, h + "/Library/Application Support"}));
    ASSERT_EQ(asked.skipped.size(), 2u);
    EXPECT_EQ(asked.skipped[0].reason, "Refused: " + own + " is protected");

    EXPECT_EQ(bytes_of(settings::settings_file()), settings_before);
    auto history = clean::log::read_history();
    ASSERT_FALSE(history.empty());
    // The first line is still the one appended before the uninstall.
    EXPECT_EQ(history.front().path, "/x");

    // The whitelist still holds for the next job.
    support::FakeApp next;
    // A clean of the whitelisted file must leave it in place: the settings from before the
    // uninstall still apply.
    clean::start_clean(next, {{h + "/Projects/keep/notes.txt", "notes.txt", "manual", 4}}, false);
    ASSERT_TRUE(next.wait_for("clean://done"));
    EXPECT_EQ(bytes_of(h + "/Projects/keep/notes.txt"), "kept");
}

}  // namespace
