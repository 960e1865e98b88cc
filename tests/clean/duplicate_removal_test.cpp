// What the duplicate finder offers for removal, removed by the real clean: every copy it
// marks as a duplicate can go and the copy it keeps is still there, whether a search folder
// is a link into another or names of one file are hard links; and a move never takes the
// last copy of a file because the one kept went some other way.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "clean/clean.h"
#include "scan/tools/duplicates.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tiers;
using support::bytes_of;
using support::present;
using scan::duplicates::DupReport;

// The requests a move of the ticked copies sends, as the Documents screen makes them: each
// copy with the copies of its group left unticked, which stay.
std::vector<clean::CleanRequest> moving(const DupReport& report, const std::vector<std::string>& ticked,
                                        const std::string& category) {
    const auto is_ticked = [&](const std::string& path) {
        return std::find(ticked.begin(), ticked.end(), path) != ticked.end();
    };
    std::vector<clean::CleanRequest> requests;
    for (const auto& group : report.groups) {
        std::vector<clean::KeptCopy> keeps;
        for (const auto& file : group.files) {
            if (!is_ticked(file.path)) keeps.push_back({file.path, file.id});
        }
        for (const auto& file : group.files) {
            if (is_ticked(file.path)) requests.push_back({file.path, file.name, category, file.size, {}, keeps});
        }
    }
    return requests;
}

// The paths the finder keeps and offers, in report order.
std::pair<std::vector<std::string>, std::vector<std::string>> kept_and_offered(const DupReport& report) {
    std::vector<std::string> kept, offered;
    for (const auto& group : report.groups) {
        for (const auto& file : group.files) (file.keep ? kept : offered).push_back(file.path);
    }
    return {kept, offered};
}

TEST(DuplicateRemoval, RemovingEveryOfferedCopyKeepsEveryKeptOne) {
    for (const std::string category : {"manual", "manual_delete"}) {
        SCOPED_TRACE(category);
        support::FixtureHome home;
        const std::string h = home.home();
        // Desktop is a link into Documents, holding the newest of two copies.
        std::filesystem::remove_all(home / "Desktop");
        home.symlink("Desktop", home / "Documents/Desktop");
        home.file("Documents/Desktop/photo.raw", 1'200'000, 'p');
        home.file("Downloads/photo-copy.raw", 1'200'000, 'p');
        home.set_times("Downloads/photo-copy.raw", std::chrono::system_clock::now() - std::chrono::hours(48));
        // Two names of one file.
        home.file("Movies/song.flac", 1'500'000, 's');
        home.hard_link("Music/song-again.flac", "Movies/song.flac");

        auto report = scan::duplicates::scan_roots(scan::duplicates::search_roots(h));
        ASSERT_EQ(report.groups.size(), 2u);
        const auto [kept, offered] = kept_and_offered(report);
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(kept, (std::vector<std::string>{h + "/Desktop/photo.raw", h + "/Movies/song.flac"}));

        // The kept copies are still there, one through the link, one as another name of the
        // same file.
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(h, {}, {}), moving(report, offered, category), true, "immediate");
        EXPECT_TRUE(summary.skipped.empty());
        EXPECT_FALSE(present(h + "/Downloads/photo-copy.raw"));
        EXPECT_FALSE(present(h + "/Music/song-again.flac"));
        EXPECT_EQ(bytes_of(h + "/Documents/Desktop/photo.raw"), std::string(1'200'000, 'p'));
        EXPECT_EQ(bytes_of(h + "/Movies/song.flac"), std::string(1'500'000, 's'));
        const std::vector<std::string> moved = {"photo-copy.raw", "song-again.flac"};
        EXPECT_EQ(support::names_in(h + "/.Trash"), category == "manual" ? moved : std::vector<std::string>());
    }
}

// The copy the user keeps went some other way after the search: the move takes none of the
// others, each told why, and every copy is still where it was. With every copy chosen the user
// was told that every copy goes, and they go.
TEST(DuplicateRemoval, AMoveThatWouldTakeTheLastCopyTakesNothing) {
    struct Case {
        const char* what;
        void (*done_to)(const support::FixtureHome& home, const std::string& kept);
    };
    const Case cases[] = {
        {"removed", [](const support::FixtureHome&, const std::string& kept) { std::remove(kept.c_str()); }},
        {"moved to the Trash",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::filesystem::rename(kept, home / ".Trash/kept.raw");
         }},
        // Another file by its name, even one of the same bytes, is not the copy kept.
        {"replaced by a fresh copy",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::remove(kept.c_str());
             home.file("Documents/photo.raw", 1'200'000, 'p');
         }},
        // Written over in place: the same file, no longer a copy.
        {"written over",
         [](const support::FixtureHome&, const std::string& kept) {
             std::ofstream(kept, std::ios::in | std::ios::out | std::ios::binary).put('q');
         }},
        {"replaced by a link to a copy that goes",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::remove(kept.c_str());
             home.symlink("Documents/photo.raw", home / "Downloads/photo-1.raw");
         }},
    };
    for (const auto& c : cases) {
        for (const std::string category : {"manual", "manual_delete"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + category);
            support::FixtureHome home;
            const std::string h = home.home();
            const std::string kept = home.file("Documents/photo.raw", 1'200'000, 'p');
            home.set_times("Documents/photo.raw", std::chrono::system_clock::now() - std::chrono::hours(1));
            std::vector<std::string> others;
            const auto earlier = std::chrono::system_clock::now() - std::chrono::hours(48);
            for (const char* other : {"Downloads/photo-1.raw", "Pictures/photo-2.raw"}) {
                others.push_back(home.file(other, 1'200'000, 'p'));
                home.set_times(other, earlier);
            }
            auto report = scan::duplicates::scan_roots(scan::duplicates::search_roots(h));
            ASSERT_EQ(kept_and_offered(report), std::make_pair(std::vector<std::string>{kept}, others));

            c.done_to(home, kept);
            const auto trashed_before = support::names_in(h + "/.Trash");
            support::FakeApp app;
            auto summary = clean::run(app, Tiers(h, {}, {}), moving(report, others, category), true, "immediate");
            ASSERT_EQ(summary.skipped.size(), 2u);
            for (const auto& skipped : summary.skipped) {
                EXPECT_EQ(skipped.reason, "Refused: " + kept +
                                              ", the copy you keep, is no longer there, so this copy stays. Tick "
                                              "every copy to remove them all");
            }
            EXPECT_EQ(summary.freed_bytes + summary.trashed_bytes, 0u);
            for (const auto& other : others) EXPECT_EQ(bytes_of(other), std::string(1'200'000, 'p'));
            EXPECT_EQ(support::names_in(h + "/.Trash"), trashed_before);

            // Every copy chosen: nothing is kept, and all that is left of them goes.
            auto all = moving(report, {kept, others[0], others[1]}, category);
            ASSERT_TRUE(std::all_of(all.begin(), all.end(), [](const auto& r) { return r.keeps.empty(); }));
            all.erase(all.begin());
            summary = clean::run(app, Tiers(h, {}, {}), all, true, "immediate");
            EXPECT_TRUE(summary.skipped.empty());
            for (const auto& other : others) EXPECT_FALSE(present(other));
        }
    }
}

// One kept copy of two still there is enough; a kept copy that is the very path asked for
// counts for nothing.
TEST(DuplicateRemoval, OneKeptCopyLeftIsEnough) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string a = home.file("Documents/a.raw", 1'200'000, 'p');
    const std::string b = home.file("Movies/b.raw", 1'200'000, 'p');
    const std::string c = home.file("Downloads/c.raw", 1'200'000, 'p');
    auto report = scan::duplicates::scan_roots(scan::duplicates::search_roots(h));
    ASSERT_EQ(report.groups.size(), 1u);
    auto requests = moving(report, {c}, "manual");
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].keeps.size(), 2u);
    std::remove(a.c_str());

    auto self = requests[0];
    self.keeps = {{c, requests[0].keeps[0].id}};
    support::FakeApp app;
    auto refused = clean::run(app, Tiers(h, {}, {}), {self}, true, "immediate");
    ASSERT_EQ(refused.skipped.size(), 1u);
    EXPECT_TRUE(present(c));

    auto summary = clean::run(app, Tiers(h, {}, {}), requests, true, "immediate");
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_FALSE(present(c));
    EXPECT_EQ(bytes_of(b), std::string(1'200'000, 'p'));
    EXPECT_EQ(support::names_in(h + "/.Trash"), std::vector<std::string>{"c.raw"});
}

}  // namespace
