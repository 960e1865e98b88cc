// A protected place shown under another path by a bind mount, whole or in part, is the place
// there too: ~/Documents/Projects shown as ~/Library/Caches is never junk, a Trash that shows a
// Documents folder is never emptied, a folder the user protects shown inside Downloads is
// never deleted; the space map locks what the clean refuses, for the same reason; and a place
// moved into a folder after it was judged stops the removal there. Mounts are made in a
// private mount namespace (skipped where the kernel refuses one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "clean/admin_delete.h"
#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "core/build_config.h"
#include "core/paths.h"
#include "menubar/quick_clean.h"
#include "safety/places.h"
#include "scan/caches.h"
#include "scan/sandbox_caches.h"
#include "scan/tools/spacemap.h"
#include "scripts.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_osascript.h"
#include "support/hostile.h"
#include "support/mount_namespace.h"
#include "support/scan_offers.h"
#include "sysbin.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tier;
using safety::tiers::Tiers;

std::string is_protected(const std::string& path) { return "Refused: " + path + " is protected"; }
std::string part_of_macos(const std::string& path) { return "Refused: " + path + " is part of macOS and can't be removed"; }
constexpr std::string_view NEVER = "Protected. Quvel never touches this";

std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history()) out.push_back(e.op + "|" + e.path);
    return out;
}

// The reasons of a clean's skipped items, in order, with "done" for a clean that skipped none.
std::string skipped(const clean::CleanSummary& summary) {
    if (summary.skipped.empty()) return "done";
    std::string out;
    for (const auto& item : summary.skipped) out += (out.empty() ? "" : ";") + item.reason;
    return out;
}

// ~/Documents/Projects (six megabytes of the user's work) shown at a cache folder: the scan
// offers nothing of it as junk, the review's clean and the quick clean remove nothing of it,
// and each says why.
TEST(ShownPlaces, ACacheFolderThatShowsADocumentsFolderIsNeverJunk) {
    struct Layout {
        std::string at;  // relative to the home: where the mount shows Documents/Projects
        std::function<CleanRequest(const std::string& at)> review;
        std::string refused;  // the review's sentence, {} for the request's path
    };
    const Layout layouts[] = {
        {"Library/Caches", [](const std::string& at) { return CleanRequest{at + "/plan.txt", "plan.txt", "caches", 6'000'000}; },
         std::string(NEVER)},
        {"Library/Saved Application State",
         [](const std::string& at) {
             return CleanRequest{at + "/*", "Saved window states", "sandbox_caches", 6'000'000, items::Kind::contents};
         },
         "Refused: {} is protected"},
    };
    for (const auto& layout : layouts) {
        support::FixtureHome home;
        home.file("Documents/Projects/plan.txt", 6'000'000);
        home.text("Documents/Projects/notes/todo.txt", "todo");
        const std::string projects = home / "Documents/Projects";
        const std::string at = home.folder(layout.at);
        const auto before = support::tree_fingerprint(projects);
        const CleanRequest review = layout.review(at);

        auto ran = support::with_bind_mounts({{projects, at}}, [&] {
            const Tiers tiers(home.home(), {}, {});
            const Tiers located = safety::places::located(tiers);
            std::string out = support::offered(scan::caches::scan(located), at) + support::offered(scan::sandbox_caches::scan(located), at) + "|";
            support::FakeApp app;
            out += skipped(clean::run(app, tiers, {review}, false, "immediate")) + "|";
            // The panel's quick clean: its green items, cleaned.
            auto quick = menubar::green_requests(clean::policy::offers(tiers, "immediate"), menubar::quick_clean_sources());
            for (const auto& request : quick) out += "quick:" + request.path + ";";
            out += skipped(clean::run(app, tiers, quick, false, "immediate"));
            return out;
        });
        if (!ran) GTEST_SKIP() << ran.error();

        // What lies there is red: protected, never preselected, never in the quick clean.
        const std::string offers = layout.at == "Library/Caches" ? at + "/plan.txt=red;" + at + "/notes=red;" : at + "/*=red;";
        std::string refused = layout.refused;
        if (auto braces = refused.find("{}"); braces != std::string::npos) refused.replace(braces, 2, review.path);
        EXPECT_EQ(*ran, offers + "|" + refused + "|done") << layout.at;
        EXPECT_EQ(support::tree_fingerprint(projects), before) << layout.at;
        EXPECT_THAT(history(), testing::ElementsAre("SKIP|" + review.path, "DONE|", "DONE|")) << layout.at;
    }
}

// ~/.Trash is a bind mount of a Documents folder: automatic emptying, a confirmed Delete
// Permanently from the Trash and root's removal remove nothing of it, the last refused before
// anything is asked.
TEST(ShownPlaces, ATrashThatShowsADocumentsFolderIsNeverEmptied) {
    support::FixtureHome home;
    home.text("Documents/Old/letter.txt", "a letter");
    home.text("Documents/Old/drafts/one.txt", "a draft");
    const std::string old = home / "Documents/Old";
    const std::string trash = home.folder(".Trash");
    const auto before = support::tree_bytes(old);
    support::FixtureOsascript osascript("approve");

    auto ran = support::with_bind_mounts({{old, trash}}, [&] {
        const Tiers tiers(home.home(), {}, {});
        auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 400); };
        std::string out = std::to_string(clean::auto_empty::empty_older_than(tiers, 1, later)) + "|";
        support::FakeApp app;
        out += skipped(clean::run(app, tiers,
                                  {{trash + "/letter.txt", "letter.txt", "trash", 1}, {trash + "/drafts", "drafts", "trash", 1}},
                                  true, "immediate")) +
               "|";
        const auto judged = clean::policy::testing::judgements();
        auto as_root = clean::admin_delete::delete_trash_items_as_admin({trash + "/letter.txt"});
        out += (as_root ? "removed as root" : as_root.error()) + "|";
        // Root's route is the policy's decision too.
        out += std::to_string(clean::policy::testing::judgements() - judged);
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, "0|" + is_protected(trash + "/letter.txt") + ";" + is_protected(trash + "/drafts") + "|" +
                        is_protected(trash + "/letter.txt") + "|1");
    EXPECT_EQ(support::tree_bytes(old), before);
    EXPECT_TRUE(osascript.calls().empty());
    EXPECT_THAT(history(), testing::ElementsAre("SKIP|" + trash + "/letter.txt", "SKIP|" + trash + "/drafts", "DONE|"));
}

// A subfolder of a folder the user protects, shown inside Downloads: a confirmed Delete
// Permanently takes nothing of it, picked whole or a file of it, and neither does a move to
// the Trash of the folder.
TEST(ShownPlaces, AFolderTheUserProtectsShownInDownloadsIsNeverDeleted) {
    support::FixtureHome home;
    home.text("Work/Clients/contract.txt", "the contract");
    home.text("Work/Clients/2024/invoice.txt", "an invoice");
    const std::string work = home / "Work";
    const std::string view = home.folder("Downloads/view");
    const std::string beside = home.text("Downloads/old.zip", "old");
    const auto before = support::tree_bytes(work);

    auto ran = support::with_bind_mounts({{work + "/Clients", view}}, [&] {
        support::FakeApp app;
        return skipped(clean::run(app, Tiers(home.home(), {work}, {}),
                                  {{view + "/contract.txt", "contract.txt", "manual_delete", 1},
                                   {view + "/2024", "2024", "manual_delete", 1},
                                   {view, "view", "manual_delete", 1},
                                   {view, "view", "manual", 1},
                                   {beside, "old.zip", "manual_delete", 1}},
                                  true, "immediate"));
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, part_of_macos(view + "/contract.txt") + ";" + part_of_macos(view + "/2024") + ";" +
                        is_protected(view) + ";" + is_protected(view));
    EXPECT_EQ(support::tree_bytes(work), before);
    EXPECT_FALSE(support::present(beside));
    EXPECT_TRUE(support::names_in(home / ".Trash").empty());
}

// The space map's lock and the clean's refusal of the same entry picked by hand agree, reason
// and all: one table of places, folders holding them, a folder inside one shown through a
// mount, a folder holding another disk, macOS's folders and an ordinary folder.
TEST(ShownPlaces, TheSpaceMapLocksWhatTheCleanRefusesForTheSameReason) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.text("Documents/Projects/plan.txt", "the plan");
    home.text("Library/Mail/inbox", "mail");
    home.text("Projects/app/main.c", "int main;");
    home.text("Music/song.mp3", "a song");
    home.file_outside("disk/photo.jpg", 3000);
    const std::string mirror = home.folder("Mirror");
    const std::string in_projects = home.folder("Projects/app/disk");
    using Lock = safety::locks::Lock;
    struct Row {
        std::string folder, name;
        Lock lock;
    };
    const Row rows[] = {
        {h, "Documents", Lock::protected_data},   // a place
        {h, "Library", Lock::protected_data},     // a folder holding one (Mail)
        {h, "Mirror", Lock::protected_data},      // a folder inside a place, shown through a mount
        {h, "Projects", Lock::holds_disk},        // a folder holding another disk
        {"/", "usr", Lock::part_of_macos},        // macOS's own folders
        {"/", "etc", Lock::part_of_macos},
        {h, "Music", Lock::none},                 // an ordinary folder
    };
    auto sentence = [](Lock lock, const std::string& path) {
        switch (lock) {
            case Lock::protected_data: return is_protected(path);
            case Lock::part_of_macos: return part_of_macos(path);
            case Lock::holds_disk: return path;  // its sentence names where: checked below
            case Lock::none: break;
        }
        return std::string("moved");
    };
    auto ran = support::with_bind_mounts({{h + "/Documents/Projects", mirror}, {home.root() + "/disk", in_projects}}, [&] {
        const Tiers tiers(h, {}, {});
        std::string out;
        for (const auto& row : rows) {
            auto listed = scan::spacemap::quick_list(tiers, row.folder, clean::policy::locks);
            if (!listed) return listed.error();
            const std::string path = paths::join(row.folder, row.name);
            std::string lock = "missing";
            for (const auto& entry : listed->listing.entries) {
                if (entry.name == row.name) lock = entry.lock + (entry.locked ? "+" : "");
            }
            support::FakeApp app;
            auto summary = clean::run(app, tiers, {{path, row.name, "manual", 1}}, false, "immediate");
            out += row.name + ":" + lock + ":" + (summary.skipped.empty() ? "moved" : summary.skipped[0].reason) + "\n";
        }
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();

    std::string expected;
    for (const auto& row : rows) {
        const std::string path = paths::join(row.folder, row.name);
        std::string said = row.lock == Lock::holds_disk
                               ? "Refused: " + path + " holds another disk mounted at " + in_projects
                               : sentence(row.lock, path);
        const std::string_view text = safety::locks::text(row.lock);
        expected += row.name + ":" + std::string(text) + (row.lock == Lock::none ? "" : "+") + ":" + said + "\n";
    }
    EXPECT_EQ(*ran, expected);
    EXPECT_EQ(support::bytes_of(h + "/Documents/Projects/plan.txt"), "the plan");
    EXPECT_EQ(support::bytes_of(h + "/Projects/app/main.c"), "int main;");
    EXPECT_EQ(support::bytes_of(h + "/.Trash/Music/song.mp3"), "a song");
}

// A protected folder moved into a folder after that folder was judged, and before it goes,
// stops the removal there: nothing of it goes, on every route that removes a folder. What
// went before it is counted, in the summary and the history, and the answer names the place.
TEST(ShownPlaces, APlaceMovedInAfterTheJudgementStopsTheRemoval) {
    struct Route {
        std::string what;
        std::string item;  // relative to the home
        std::string into;  // where the place is moved, relative to the item
        std::function<CleanRequest(const std::string& item)> request;
        bool confirmed = false;
    };
    const Route routes[] = {
        {"the green route", "Library/Caches/com.example", "sub",
         [](const std::string& item) { return CleanRequest{item, "com.example", "caches", 1}; }},
        {"the contents clean", "Library/Caches/com.example", "sub/deeper",
         [](const std::string& item) {
             return CleanRequest{item + "/*", "com.example", "sandbox_caches", 1, items::Kind::contents};
         }},
        {"a Trash item", ".Trash/old folder", "sub",
         [](const std::string& item) { return CleanRequest{item, "old folder", "trash", 1}; }, true},
        {"a confirmed Delete Permanently", "Downloads/Project", "sub",
         [](const std::string& item) { return CleanRequest{item, "Project", "manual_delete", 1}; }, true},
    };
    for (const std::string& place : {std::string("Documents"), std::string("Work")}) {
        for (const auto& route : routes) {
            support::FixtureHome home;
            home.text(place + "/report.txt", "the report");
            home.text(place + "/Projects/plan.txt", "the plan");
            home.text(route.item + "/" + route.into + "/blob", "junk");
            const std::string item = home / route.item;
            const std::string moved = item + "/" + route.into + "/" + place;
            const std::uint64_t went = support::allocated(item + "/" + route.into + "/blob");
            const CleanRequest request = route.request(item);
            const Tiers tiers(home.home(), place == "Work" ? std::vector<std::string>{home / "Work"} : std::vector<std::string>{},
                              {});
            clean::testing::set_between([&](const clean::Location&) {
                std::error_code ignored;
                std::filesystem::rename(home / place, moved, ignored);
            });
            support::FakeApp app;
            auto summary = clean::run(app, tiers, {request}, route.confirmed, "immediate");
            clean::testing::set_between({});

            const std::string said = "Partly removed: " + clean::account::bytes_text(went) + " freed; it stopped at " +
                                     moved + ", which is protected, and the rest stays";
            EXPECT_EQ(skipped(summary), said) << route.what << ", " << place;
            EXPECT_EQ(summary.freed_bytes, went) << route.what << ", " << place;
            EXPECT_THAT(history(), testing::ElementsAre("FREE|" + request.path, "SKIP|" + request.path, "DONE|"))
                << route.what << ", " << place;
            EXPECT_FALSE(support::present(item + "/" + route.into + "/blob")) << route.what << ", " << place;
            EXPECT_EQ(support::bytes_of(moved + "/report.txt"), "the report") << route.what << ", " << place;
            EXPECT_EQ(support::bytes_of(moved + "/Projects/plan.txt"), "the plan") << route.what << ", " << place;
        }
    }
}

// Root's removal runs where every mount below the checked Trash is set aside: a disk mounted
// inside an item, or at the item itself, while the prompt is up is never reached. Of an item
// with a disk inside it the item's own files go, and the folder the disk sits on goes back
// under the item's name; an item a disk is mounted at cannot be moved into root's folder, and
// nothing of it goes. The answer and the history say what root's report said.
TEST(ShownPlaces, RootMeetsNoMountMadeWhileThePromptIsUp) {
    if (geteuid() != 0) GTEST_SKIP() << "the fixture mounts during the prompt only as root";
    for (const std::string& inside : {std::string("inner"), std::string()}) {
        support::FixtureHome home;
        home.text("Documents/report.txt", "the report");
        home.text("Documents/Projects/plan.txt", "the plan");
        home.text(".Trash/old/inner/keep.txt", "the item's own");
        home.text(".Trash/old/own.txt", "the item's own too");
        const std::string item = home / ".Trash/old";
        const std::string at = inside.empty() ? item : item + "/" + inside;
        const auto documents = support::tree_bytes(home / "Documents");
        const auto item_before = support::tree_bytes(item);
        support::FixtureOsascript osascript("approve");

        auto ran = support::with_bind_mounts({}, [&] {
            osascript.mount_during_prompt(home / "Documents", at);
            auto answer = clean::admin_delete::delete_trash_items_as_admin({item});
            std::string out = answer ? std::to_string(*answer) : answer.error();
            // Seen through the mount, Documents is whole too.
            return out + (support::tree_bytes(at) == documents ? "" : " | the mount changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();

        EXPECT_EQ(support::tree_bytes(home / "Documents"), documents) << inside;
        EXPECT_EQ(support::names_in(home / ".Trash"), std::vector<std::string>{"old"}) << inside;
        if (inside.empty()) {
            EXPECT_EQ(*ran, "macOS refused: /bin/mv: cannot move '../old' to './old': Device or resource busy");
            EXPECT_EQ(support::tree_bytes(item), item_before);
            EXPECT_TRUE(history().empty());
            continue;
        }
        EXPECT_THAT(*ran, testing::StartsWith("Partly removed: "));
        EXPECT_THAT(*ran, testing::EndsWith(" of old stay (/bin/rm: cannot remove './old/inner': Device or resource busy)"));
        // What stays is the folder the disk was mounted on, emptied of the item's own files.
        EXPECT_EQ(support::tree_bytes(item), (std::map<std::string, std::string>{{"inner", "dir"}}));
        EXPECT_THAT(history(), testing::ElementsAre("ADMIN-DELETE|" + item));
    }
}

// What is at each path below `folder` now: the tree as support::tree_bytes reads it.
using Tree = std::map<std::string, std::string>;

// Root acts only on the identities that were checked. While the prompt is up, another folder
// is put under a checked item's name, the Trash is swapped for another folder, or a disk is
// mounted over the Trash or over the home: the checked items alone go, or nothing does; the
// answer and the history say which; everything else is unchanged byte for byte, wherever it
// now lies.
TEST(ShownPlaces, RootActsOnlyOnTheTrashAndTheItemsThatWereChecked) {
    struct Case {
        std::string what;
        // What happens while the prompt is up, given the home folder.
        std::function<void(const support::FixtureHome&, support::FixtureOsascript&)> during;
        bool mounts;
        std::string answer;     // "{h}" for the home folder
        bool notes_go;          // the checked file the case leaves alone goes
        // Where each tree of the home lies afterwards, by where it lay (relative to the home).
        std::map<std::string, std::string> moved;
    };
    const std::string moved_away = "macOS refused: The Trash is not the folder that was checked.";
    const Case cases[] = {
        {"a folder moved under a checked item's name",
         [](const auto& home, auto& osascript) {
             osascript.rename_during_prompt(home / ".Trash/old project", home / ".Trash/old project moved");
             osascript.rename_during_prompt(home / "Documents/Projects", home / ".Trash/old project");
         },
         false, "Refused: {h}/.Trash/old project changed after it was checked 1 other item was removed for good.", true,
         {{"Documents/Projects", ".Trash/old project"}, {".Trash/old project", ".Trash/old project moved"}}},
        {"the Trash swapped for another folder",
         [](const auto& home, auto& osascript) {
             osascript.rename_during_prompt(home / ".Trash", home / ".Trash-moved");
             osascript.rename_during_prompt(home / "Documents", home / ".Trash");
         },
         false, moved_away, false,
         {{"Documents", ".Trash"}, {".Trash", ".Trash-moved"}}},
        {"a disk mounted over the Trash",
         [](const auto& home, auto& osascript) { osascript.mount_during_prompt(home / "Documents", home / ".Trash"); }, true,
         moved_away, false, {}},
        {"a disk mounted over the home",
         [](const auto& home, auto& osascript) { osascript.mount_during_prompt(home.root() + "/Elsewhere", home.home()); },
         true,
         moved_away, false, {}},
    };
    std::string skipped_cases;
    for (const auto& c : cases) {
        if (c.mounts && geteuid() != 0) {
            skipped_cases += " " + c.what + ":";
            continue;
        }
        support::FixtureHome home;
        const std::string h = home.home();
        // The user's work, with the same names as the Trash's items: whatever root removed by
        // name there would show.
        home.text("Documents/report.txt", "the report");
        home.text("Documents/Projects/plan.txt", "the plan");
        home.text("Documents/old project/draft.txt", "a draft");
        home.text("Documents/notes.txt", "the user's notes");
        home.text(".Trash/old project/a.txt", "old a");
        home.text(".Trash/old project/deep/b.txt", "old b");
        home.text(".Trash/notes.txt", "old notes");
        // A folder laid out like a home, beside it.
        home.file_outside("Elsewhere/.Trash/old project/a.txt", 100);
        home.file_outside("Elsewhere/.Trash/notes.txt", 100);
        home.file_outside("Elsewhere/Documents/letter.txt", 100);
        const std::string elsewhere = home.root() + "/Elsewhere";
        auto snapshot = [&] {
            Tree tree = support::tree_bytes(h);
            std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with("Library/Application Support"); });
            return tree;
        };
        const Tree before = snapshot(), elsewhere_before = support::tree_bytes(elsewhere);
        support::FixtureOsascript osascript("approve");
        c.during(home, osascript);

        auto remove = [&] {
            auto answer = clean::admin_delete::delete_trash_items_as_admin({h + "/.Trash/old project", h + "/.Trash/notes.txt"});
            return answer ? std::to_string(*answer) : answer.error();
        };
        auto ran = c.mounts ? support::with_bind_mounts({}, remove) : std::expected<std::string, std::string>(remove());
        if (!ran) {
            skipped_cases += " " + c.what + ": " + ran.error();
            continue;
        }

        std::string answer = c.answer;
        if (auto at = answer.find("{h}"); at != std::string::npos) answer.replace(at, 3, h);
        EXPECT_EQ(*ran, answer) << c.what;
        // Each entry where it now lies, and only the checked file that went is missing.
        Tree expected;
        for (const auto& [path, what] : before) {
            std::string now = path;
            for (const auto& [from, to] : c.moved) {
                if (path == from || path.starts_with(from + "/")) {
                    now = to + path.substr(from.size());
                    break;
                }
            }
            if (!(c.notes_go && path == ".Trash/notes.txt")) expected[now] = what;
        }
        EXPECT_EQ(snapshot(), expected) << c.what;
        EXPECT_EQ(support::tree_bytes(elsewhere), elsewhere_before) << c.what;
        if (c.notes_go) {
            EXPECT_THAT(history(), testing::ElementsAre("ADMIN-DELETE|" + h + "/.Trash/notes.txt")) << c.what;
        } else {
            EXPECT_TRUE(history().empty()) << c.what;
        }
    }
    if (!skipped_cases.empty()) GTEST_SKIP() << "not run:" << skipped_cases << " (the fixture mounts only as root)";
}

// Runs `body` as the user "nobody" when the tests run as root, the home, its temporary folder
// and the fixture's folder handed to that user: the fixture then runs root's script as that
// user inside a user and mount namespace of its own, where its root may do nothing to a file of
// another user's.
std::string as_user(const support::FixtureHome& home, const support::FixtureOsascript& osascript,
                    const std::function<std::string()>& body) {
    using support::NOBODY;
    if (geteuid() == 0) {
        for (const std::string& folder : {home.home(), home.tmp(), osascript.folder()}) {
            support::hand_over(folder, NOBODY);
            support::open_path_to_others(folder);
        }
    }
    return support::in_child(body, true);
}

// Root takes an item out of the Trash by one rename into a folder of its own before it checks
// it, so an entry exchanged with another folder in a loop while it runs is either the checked
// one, which alone goes, or the other one, which goes back under the item's name: the other
// folder is whole wherever it now lies, and the answer and the history say which it was.
TEST(ShownPlaces, RootRemovesOnlyTheCheckedEntryWhileAnotherIsExchangedWithIt) {
    for (int round = 0; round < 6; ++round) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text("Documents/report.txt", "the report");
        home.text("Documents/Projects/plan.txt", "the plan");
        home.text(".Trash/old project/a.txt", "old a");
        home.text(".Trash/old project/deep/b.txt", "old b");
        const std::string item = h + "/.Trash/old project", documents = h + "/Documents";
        const auto documents_before = support::tree_fingerprint(documents);
        const auto item_before = support::tree_fingerprint(item);
        support::FixtureOsascript osascript("approve");
        osascript.exchange_during_run(item, documents);

        const std::string said = as_user(home, osascript, [&] {
            auto answer = clean::admin_delete::delete_trash_items_as_admin({item});
            return answer ? std::to_string(*answer) : answer.error();
        });

        // Whatever lies at the two names now, by what it holds.
        std::multiset<std::map<std::string, std::string>> found;
        for (const auto& path : {item, documents})
            if (support::present(path)) found.insert(support::tree_fingerprint(path));
        if (said == "1") {
            EXPECT_EQ(found, (std::multiset<std::map<std::string, std::string>>{documents_before}));
            EXPECT_EQ(support::tree_fingerprint(documents), documents_before);
            EXPECT_THAT(history(), testing::ElementsAre("ADMIN-DELETE|" + item));
        } else {
            EXPECT_EQ(said, "Refused: " + item + " changed after it was checked");
            EXPECT_EQ(found, (std::multiset<std::map<std::string, std::string>>{documents_before, item_before}));
            EXPECT_TRUE(history().empty());
        }
        // Root's folder is gone: what lies in the Trash is what lay at the item's name.
        EXPECT_EQ(support::names_in(h + "/.Trash"),
                  said == "1" ? std::vector<std::string>{} : std::vector<std::string>{"old project"});
    }
}

// A protected place moved into a checked item while the prompt is up (the item itself, or a
// folder inside it, still the one checked) is found there before anything is removed: the
// item goes back under its name, or, where another process took that name meanwhile, under
// "NAME (put back by Quvel)", or where neither is free stays in root's own folder; the place
// is whole wherever it lies, and the answer says where. Another item of the same run goes.
TEST(ShownPlaces, AProtectedPlaceMovedIntoAnItemDuringThePromptStopsIt) {
    struct Case {
        std::string what;
        std::string place;  // relative to the home
        std::string into;   // where it is moved, relative to the item
        bool race_for_name;  // another process makes a folder at the item's name when it is free
        bool race_for_both;  // ... and at the second name
    };
    const Case cases[] = {
        {"Documents moved into the item", "Documents", "Documents", false, false},
        {"Documents moved deep inside it", "Documents", "deep/Documents", false, false},
        {"a folder holding Mail moved into it", "Library", "Library", false, false},
        {"its name taken meanwhile", "Documents", "Documents", true, false},
        {"both names taken", "Documents", "Documents", true, true},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text("Documents/report.txt", "the report");
        home.text("Library/Mail/inbox.mbox", "the mail");
        // The program's own data folder, which it makes when it starts.
        home.folder(std::string("Library/Application Support/") + build::APP_ID);
        home.text(".Trash/old project/a.txt", "old a");
        home.text(".Trash/old project/deep/b.txt", "old b");
        home.text(".Trash/notes.txt", "old notes");
        const std::string item = h + "/.Trash/old project";
        const std::string put_back = item + " (put back by Quvel)";
        const auto place_before = support::tree_fingerprint(h + "/" + c.place);
        support::FixtureOsascript osascript("approve");
        osascript.rename_during_prompt(h + "/" + c.place, item + "/" + c.into);
        if (c.race_for_both) osascript.occupy_during_run(put_back);
        if (c.race_for_name) osascript.occupy_during_run(item);

        const std::string said = as_user(home, osascript, [&] {
            auto answer = clean::admin_delete::delete_trash_items_as_admin({item, h + "/.Trash/notes.txt"});
            return answer ? std::to_string(*answer) : answer.error();
        });

        // Where the item lies now: the folder that holds its own files.
        std::string lies;
        std::vector<std::string> where = {item, put_back};
        for (const auto& name : support::names_in(h + "/.Trash"))
            if (name.starts_with(".quvel-admin-")) where.push_back(h + "/.Trash/" + name + "/old project");
        for (const auto& path : where)
            if (support::bytes_of(path + "/a.txt") == "old a") lies = path;
        ASSERT_FALSE(lies.empty()) << c.what;
        std::string expected = "Refused: " + item + " changed after it was checked";
        if (lies == put_back) {
            expected += "; it is back in the Trash as \"old project (put back by Quvel)\"";
        } else if (lies != item) {
            const std::string folder = lies.substr(h.size() + 8, lies.size() - h.size() - 8 - 12);
            expected = "Refused: " + item + " could not be put back: it lies in the Trash in \"" + folder +
                       "\", a folder only an administrator may open";
        }
        EXPECT_EQ(said, expected + " 1 other item was removed for good.") << c.what;
        // Only a race can take the item's name, and only both names keep it in root's folder.
        EXPECT_TRUE(lies == item || (c.race_for_name && (lies == put_back || c.race_for_both))) << c.what << ": " << lies;
        EXPECT_EQ(support::tree_fingerprint(lies + "/" + c.into), place_before) << c.what;
        EXPECT_EQ(support::bytes_of(lies + "/deep/b.txt"), "old b") << c.what;
        EXPECT_FALSE(support::present(h + "/.Trash/notes.txt")) << c.what;
        EXPECT_THAT(history(), testing::ElementsAre("ADMIN-DELETE|" + h + "/.Trash/notes.txt")) << c.what;
    }
}

// Every program root's command names is checked right before the prompt: one that someone
// other than root may change stops the removal, and nothing is asked or run.
TEST(ShownPlaces, RootRunsNothingSomeoneElseCouldChange) {
    support::FixtureHome home;
    home.text(".Trash/x", "x");
    support::FixtureOsascript osascript("approve");
    const std::string program = home.text("bin/tool", "#!/bin/sh\n");
    scripts::testing::also_name(program);
    auto answer = clean::admin_delete::delete_trash_items_as_admin({home / ".Trash/x"});
    scripts::testing::also_name("");
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), testing::StartsWith("Quvel won't run " + program + " as administrator: "));
    EXPECT_TRUE(osascript.calls().empty());
    EXPECT_EQ(support::bytes_of(home / ".Trash/x"), "x");
    // The programs it names as shipped all pass.
    for (const auto& named : scripts::trash_removal_programs()) EXPECT_TRUE(sysbin::root_may_run(named)) << named;
}

}  // namespace
