// What the user's own clean cannot remove is known when the item is offered: a cache holding
// root's folder (as a tool run with `sudo` leaves it) and a folder the user made read-only is
// offered by the bytes that would go and says what stays; a cache wholly root's is red with
// the clean's own sentence. The scan's items, its total, the quick clean and a confirmed clean
// agree, first and after a clean; nothing of root's is touched. A Trash item keeps its way on to
// an administrator, and says so. The cases run in a child dropped to "nobody".
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "clean/account.h"
#include "clean/clean.h"
#include "clean/policy.h"
#include "core/json.h"
#include "menubar/quick_clean.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "scan/scan.h"
#include "scan/trash_bin.h"
#include "settings.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"

namespace {

using clean::CleanRequest;
using clean::account::bytes_text;
using safety::tiers::Tiers;
using support::allocated;
using support::allocated_tree;

using support::NOBODY;
const std::string ROOTS = "Belongs to another user on this Mac (id 0): Quvel leaves it";


// One look of the user at the caches: each item as "name|tier|size|reason", the scan's total,
// the quick clean's requests as "name|size", and what a confirmed clean of every item (red ones
// too, as a clean asked for them anyway) frees and says of each it skipped.
std::string look_and_clean(const std::string& h) {
    const Tiers tiers(h, {}, {});
    const scan::Source caches{scan::caches::NAME, scan::caches::scan};
    const auto offers = clean::policy::offers(tiers, "immediate");
    std::string out;
    const auto found = scan::run_source(caches, offers.rules);
    auto items = found.items;
    scan::refuse(items, offers);
    for (const auto& item : items)
        out += fmt::format("{}|{}|{}|{}\n", item.name, json::dump(Json(item.tier)), item.size, item.reason);

    support::FakeApp scanned;
    scan::run_scan(scanned, offers, std::span(&caches, 1), [] { return true; });
    out += fmt::format("total {}\n", scanned.events().back().payload.at("total_bytes").get<std::uint64_t>());

    for (const auto& request : menubar::green_requests(offers, std::span(&caches, 1)))
        out += fmt::format("quick {}|{}\n", request.name, request.size);

    std::vector<CleanRequest> requests;
    for (const auto& item : items) requests.push_back({item.path, item.name, item.category, item.size, item.kind});
    support::FakeApp app;
    const auto summary = clean::run(app, tiers, requests, true, "immediate");
    out += fmt::format("freed {}\n", summary.freed_bytes);
    for (const auto& skipped : summary.skipped)
        out += fmt::format("skipped {}|{}|{}\n", skipped.name, skipped.went, skipped.reason);
    return out;
}

TEST(Owners, WhatTheUserMayNotRemoveIsKnownAtTheOfferAndTheCleanDoesWhatItSaid) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string partial = home.folder("Library/Caches/com.partial.cache");
    for (int i = 0; i < 40; ++i) home.file(fmt::format("Library/Caches/com.partial.cache/own/{:02}/blob", i), 20'000);
    home.file("Library/Caches/com.partial.cache/rootdir/index", 60'000);
    home.file("Library/Caches/com.partial.cache/rootdir/deep/entry", 40'000);
    home.file("Library/Caches/com.partial.cache/ro/kept", 30'000);
    const std::string foreign = home.folder("Library/Caches/com.foreign.only");
    home.file("Library/Caches/com.foreign.only/data", 50'000);
    settings::data_folder();
    const std::uint64_t theirs = allocated_tree(partial + "/rootdir");
    const std::uint64_t read_only = allocated(partial + "/ro/kept");
    const std::uint64_t own = allocated_tree(partial) - theirs - read_only;
    support::hand_over(h, NOBODY);
    support::hand_over(partial + "/rootdir", 0);
    support::hand_over(foreign, 0);
    ASSERT_EQ(chmod((partial + "/ro").c_str(), 0555), 0);
    support::open_path_to_others(h);
    const auto roots = support::tree_bytes(partial + "/rootdir");
    const auto roots_only = support::tree_bytes(foreign);

    const std::string first = support::in_child([&] { return look_and_clean(h); }, true);
    // Offered by what goes and saying what stays; the other red, in no total, taken by no
    // quick clean, and refused with its offer's sentence.
    const std::string expected_first =
        fmt::format("com.partial.cache|\"green\"|{}|{} can be freed; {} inside stays: {} belongs to another user, {} "
                    "is locked\n",
                    own, bytes_text(own), bytes_text(theirs + read_only), bytes_text(theirs), bytes_text(read_only)) +
        fmt::format("com.foreign.only|\"red\"|0|{}\n", ROOTS) + fmt::format("total {}\n", own) +
        fmt::format("quick com.partial.cache|{}\n", own) + fmt::format("freed {}\n", own) +
        fmt::format("skipped com.partial.cache|{0}|Partly removed: {1} freed; 3 items inside stay: 2 belong to another "
                    "user, 1 is locked\n",
                    own, bytes_text(own)) +
        fmt::format("skipped com.foreign.only|0|{}\n", ROOTS);
    EXPECT_EQ(first, expected_first);

    // After the clean nothing of the first may go: red, with the sentence its clean answers.
    const std::string second = support::in_child([&] { return look_and_clean(h); }, true);
    EXPECT_EQ(second, fmt::format("com.partial.cache|\"red\"|0|{0}\n"
                                  "com.foreign.only|\"red\"|0|{0}\n"
                                  "total 0\n"
                                  "freed 0\n"
                                  "skipped com.partial.cache|0|{0}\n"
                                  "skipped com.foreign.only|0|{0}\n",
                                  ROOTS));

    EXPECT_EQ(support::tree_bytes(partial + "/rootdir"), roots);
    EXPECT_EQ(support::tree_bytes(foreign), roots_only);
    EXPECT_EQ(support::bytes_of(partial + "/ro/kept"), std::string(30'000, 'x'));
    EXPECT_EQ(support::names_in(partial), (std::vector<std::string>{"ro", "rootdir"}));
}

// Under the clean method "trash" the caches are moved whole, what the user may not remove
// inside going along: a cache holding root's folder moves; one wholly root's cannot leave its
// folder (its ".." would change), so it is red with the move's own sentence and stays.
TEST(Owners, UnderTheTrashMethodAFolderTheUserMayNotMoveIsRedAndStays) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string partial = home.folder("Library/Caches/com.partial.cache");
    home.file("Library/Caches/com.partial.cache/own/blob", 20'000);
    home.file("Library/Caches/com.partial.cache/rootdir/index", 60'000);
    const std::string foreign = home.folder("Library/Caches/com.foreign.only");
    home.file("Library/Caches/com.foreign.only/data", 50'000);
    settings::data_folder();
    support::hand_over(h, NOBODY);
    support::hand_over(partial + "/rootdir", 0);
    support::hand_over(foreign, 0);
    support::open_path_to_others(h);
    const auto roots_only = support::tree_bytes(foreign);

    const std::string answer = support::in_child(
        [&] {
            const Tiers tiers(h, {}, {});
            const scan::Source caches{scan::caches::NAME, scan::caches::scan};
            const auto offers = clean::policy::offers(tiers, "trash");
            auto items = scan::run_source(caches, offers.rules).items;
            scan::refuse(items, offers);
            std::string out;
            std::vector<CleanRequest> requests;
            for (const auto& item : items) {
                out += fmt::format("{}|{}|{}\n", item.name, json::dump(Json(item.tier)), item.reason);
                requests.push_back({item.path, item.name, item.category, item.size, item.kind});
            }
            support::FakeApp app;
            const auto summary = clean::run(app, tiers, requests, true, "trash");
            for (const auto& skipped : summary.skipped) out += fmt::format("skipped {}|{}\n", skipped.name, skipped.reason);
            return out;
        },
        true);
    EXPECT_THAT(answer, testing::HasSubstr(fmt::format("com.foreign.only|\"red\"|{}\n", ROOTS)));
    EXPECT_THAT(answer, testing::HasSubstr("com.partial.cache|\"green\"|"));
    EXPECT_THAT(answer, testing::EndsWith(fmt::format("skipped com.foreign.only|{}\n", ROOTS)));
    EXPECT_EQ(support::tree_bytes(foreign), roots_only);
    EXPECT_EQ(support::names_in(h + "/.Trash"), std::vector<std::string>{"com.partial.cache"});
}

// An app's cache group whose folders belong to two other users is refused, by its offer and its
// clean alike, with the lowest of their ids, whichever folder its clean meets first.
TEST(Owners, AnAppsCacheGroupOfOtherUsersIsRefusedWithOneSentence) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string support_folder = home / "Library/Application Support";
    for (const char* app : {"Alpha", "Beta"})
        for (const char* part : {"one", "two"})
            home.allocate(fmt::format("Library/Application Support/{}/{}/Cache/blob", app, part), 3'000'000);
    settings::data_folder();
    support::hand_over(h, NOBODY);
    // Each owner once first and once second in a group, however the folders are listed.
    support::hand_over(support_folder + "/Alpha/one/Cache", 1000);
    support::hand_over(support_folder + "/Alpha/two/Cache", 0);
    support::hand_over(support_folder + "/Beta/one/Cache", 0);
    support::hand_over(support_folder + "/Beta/two/Cache", 1000);
    support::open_path_to_others(h);

    const std::string seen = support::in_child(
        [&] {
            const Tiers tiers(h, {}, {});
            const auto offers = clean::policy::offers(tiers, "immediate");
            auto items = *scan::app_datacaches::scan(offers.rules);
            scan::refuse(items, offers);
            std::string out;
            std::vector<CleanRequest> requests;
            for (const auto& item : items) {
                out += fmt::format("{}|{}|{}|{}\n", item.name, json::dump(Json(item.tier)), item.size, item.reason);
                requests.push_back({item.path, item.name, item.category, item.size});
            }
            support::FakeApp app;
            for (const auto& skipped : clean::run(app, tiers, requests, true, "immediate").skipped)
                out += fmt::format("skipped {}|{}\n", skipped.name, skipped.reason);
            return out;
        },
        true);
    EXPECT_EQ(seen, fmt::format("Alpha caches|\"red\"|0|{0}\nBeta caches|\"red\"|0|{0}\n"
                                "skipped Alpha caches|{0}\nskipped Beta caches|{0}\n",
                                ROOTS));
    for (const char* app : {"Alpha", "Beta"})
        for (const char* part : {"one", "two"})
            EXPECT_TRUE(support::present(fmt::format("{}/{}/{}/Cache/blob", support_folder, app, part)));
}

// In the Trash the user's own deletion still leaves root's part, and only an administrator's
// takes it: the item keeps its size and tier, says another user's files lie inside, and the
// deletion answers with who owns them.
TEST(Owners, ATrashItemHoldingAnotherUsersFilesSaysSoAndKeepsTheWayToAnAdministrator) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string item = home.folder(".Trash/installer");
    home.file(".Trash/installer/payload/bin", 30'000);
    home.file(".Trash/mine.zip", 10'000);
    settings::data_folder();
    const std::uint64_t size = allocated_tree(item);
    const std::uint64_t mine = allocated(h + "/.Trash/mine.zip");
    support::hand_over(h, NOBODY);
    support::hand_over(item, 0);
    support::open_path_to_others(h);

    const std::string seen = support::in_child(
        [&] {
            const Tiers tiers(h, {}, {});
            auto offers = clean::policy::offers(tiers, "immediate");
            auto items = *scan::trash_bin::scan(offers.rules);
            scan::refuse(items, offers);
            std::string out;
            std::vector<CleanRequest> requests;
            for (const auto& found : items) {
                const Json shown(found);
                out += fmt::format("{}|{}|{}|{}\n", found.name, json::dump(shown.at("tier")), found.size,
                                   json::dump(shown.at("foreign")));
                requests.push_back({found.path, found.name, "trash", found.size});
            }
            support::FakeApp app;
            for (const auto& skipped : clean::run(app, tiers, requests, true, "immediate").skipped)
                out += fmt::format("skipped {}|{}\n", skipped.name, skipped.reason);
            return out;
        },
        true);
    EXPECT_EQ(seen, fmt::format("installer|\"green\"|{}|true\n"
                                "mine.zip|\"green\"|{}|false\n"
                                "skipped installer|Owned by the system, not you. Its installer needed an administrator, "
                                "so removing it does too. Quvel deliberately never runs as an administrator. Open the "
                                "Trash in Finder and empty it there: Finder will ask for your password.\n",
                                size, mine));
    EXPECT_TRUE(support::present(item + "/payload/bin"));
    EXPECT_FALSE(support::present(h + "/.Trash/mine.zip"));
}

}  // namespace
