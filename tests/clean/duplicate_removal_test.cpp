// What the duplicate finder offers for removal, removed by the real clean: every copy it
// marks as a duplicate can go and the copy it keeps is still there, whether a search folder
// is a link into another or names of one file are hard links; and a move never takes the
// last copy of a file because the one kept went some other way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "clean/clean.h"
#include "clean/location.h"
#include "fs/open.h"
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

// Written over in place with its length and modification time put back, as `rsync --inplace
// -t` or `touch -r` leave it: only its status-change time tells.
void rewrite_keeping_times(const std::string& path) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::ofstream(path, std::ios::in | std::ios::out | std::ios::binary).put('q');
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The copy the user keeps went some other way after the search: the move takes none of the
// others, each told why, and every copy is still where it was. With every copy chosen the user
// was told that every copy goes, and they go.
TEST(DuplicateRemoval, AMoveThatWouldTakeTheLastCopyTakesNothing) {
    // A file put in the kept copy's place may be given its freed inode at once: then it reads
    // as the kept copy changed.
    enum class Told { gone, changed, either };
    struct Case {
        const char* what;
        void (*done_to)(const support::FixtureHome& home, const std::string& kept);
        Told told;
    };
    const Case cases[] = {
        {"removed", [](const support::FixtureHome&, const std::string& kept) { std::remove(kept.c_str()); },
         Told::gone},
        {"moved to the Trash",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::filesystem::rename(kept, home / ".Trash/kept.raw");
         },
         Told::gone},
        // Another file by its name, even one of the same bytes, is not the copy kept.
        {"replaced by a fresh copy",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::remove(kept.c_str());
             home.file("Documents/photo.raw", 1'200'000, 'p');
         },
         Told::either},
        // Written over in place: the same file, no longer a copy.
        {"written over",
         [](const support::FixtureHome&, const std::string& kept) {
             std::ofstream(kept, std::ios::in | std::ios::out | std::ios::binary).put('q');
         },
         Told::changed},
        {"written over with its times put back",
         [](const support::FixtureHome&, const std::string& kept) { rewrite_keeping_times(kept); }, Told::changed},
        {"replaced by a link to a copy that goes",
         [](const support::FixtureHome& home, const std::string& kept) {
             std::remove(kept.c_str());
             home.symlink("Documents/photo.raw", home / "Downloads/photo-1.raw");
         },
         Told::gone},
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
            for (std::size_t i = 0; i < summary.skipped.size(); ++i) {
                // Each refusal names the copy that stayed.
                EXPECT_EQ(summary.skipped[i].path, others[i]);
                const std::string gone = "Refused: " + kept + ", the copy you keep, is no longer there, so " +
                                         others[i] + " stays. Tick every copy to remove them all.";
                const std::string changed = "Refused: " + kept + ", the copy you keep, changed since the search, so " +
                                            others[i] + " stays. Search again to compare them.";
                const std::string& reason = summary.skipped[i].reason;
                if (c.told == Told::either) EXPECT_TRUE(reason == gone || reason == changed) << reason;
                else EXPECT_EQ(reason, c.told == Told::gone ? gone : changed);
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

// The kept copy is found by what it is, not by how its path is written: named again as the
// very entry that goes (a doubled "/", a "." step, a link to its folder) it keeps nothing, and
// the copy stays. Another name of the same file in another folder is a copy of its own.
TEST(DuplicateRemoval, TheCopyThatGoesNeverCountsAsTheCopyKept) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.file("Documents/a.raw", 1'200'000, 'p');
    const std::string c = home.file("Downloads/c.raw", 1'200'000, 'p');
    auto report = scan::duplicates::scan_roots(scan::duplicates::search_roots(h));
    ASSERT_EQ(report.groups.size(), 1u);
    home.symlink("Music/Linked", home / "Downloads");
    auto requests = moving(report, {c}, "manual");
    ASSERT_EQ(requests.size(), 1u);
    std::string c_id;
    for (const auto& file : report.groups[0].files) {
        if (file.path == c) c_id = file.id;
    }
    ASSERT_FALSE(c_id.empty());

    support::FakeApp app;
    for (const std::string& written : {h + "/Downloads//c.raw", h + "/Downloads/./c.raw", h + "/Music/Linked/c.raw"}) {
        SCOPED_TRACE(written);
        auto self = requests[0];
        self.keeps = {{written, c_id}};
        auto refused = clean::run(app, Tiers(h, {}, {}), {self}, true, "immediate");
        ASSERT_EQ(refused.skipped.size(), 1u);
        EXPECT_EQ(refused.skipped[0].reason, "Refused: " + written + ", the copy you keep, is no longer there, so " + c +
                                                 " stays. Tick every copy to remove them all.");
        EXPECT_EQ(bytes_of(c), std::string(1'200'000, 'p'));
    }

    home.hard_link("Movies/c-again.raw", "Downloads/c.raw");
    auto other_name = requests[0];
    other_name.keeps = {{h + "/Movies/c-again.raw", c_id}};
    // Linking the file gave it a new status-change time: the search is run again.
    struct stat again {};
    ASSERT_EQ(::lstat((h + "/Movies/c-again.raw").c_str(), &again), 0);
    other_name.keeps[0].id = fs::open::seen_text(again);
    auto summary = clean::run(app, Tiers(h, {}, {}), {other_name}, true, "immediate");
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_FALSE(present(c));
    EXPECT_EQ(bytes_of(h + "/Movies/c-again.raw"), std::string(1'200'000, 'p'));
}

// The kept copy is checked again right before each move: one replaced after the request was
// judged keeps the copy that would have gone.
TEST(DuplicateRemoval, AKeptCopyReplacedAfterTheJudgementStopsTheMove) {
    for (const std::string category : {"manual", "manual_delete"}) {
        SCOPED_TRACE(category);
        support::FixtureHome home;
        const std::string h = home.home();
        const std::string kept = home.file("Documents/a.raw", 1'200'000, 'p');
        home.set_times("Documents/a.raw", std::chrono::system_clock::now() - std::chrono::hours(1));
        const std::string other = home.file("Downloads/b.raw", 1'200'000, 'p');
        home.set_times("Downloads/b.raw", std::chrono::system_clock::now() - std::chrono::hours(48));
        auto report = scan::duplicates::scan_roots(scan::duplicates::search_roots(h));
        ASSERT_EQ(kept_and_offered(report), std::make_pair(std::vector<std::string>{kept}, std::vector<std::string>{other}));

        clean::testing::set_between([&](const clean::Location&) {
            std::remove(kept.c_str());
            home.file("Documents/a.raw", 1'200'000, 'p');
        });
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(h, {}, {}), moving(report, {other}, category), true, "immediate");
        clean::testing::set_between({});
        ASSERT_EQ(summary.skipped.size(), 1u);
        EXPECT_THAT(summary.skipped[0].reason, testing::StartsWith("Refused: " + kept + ", the copy you keep, "));
        EXPECT_THAT(summary.skipped[0].reason, testing::HasSubstr(", so " + other + " stays. "));
        EXPECT_EQ(bytes_of(other), std::string(1'200'000, 'p'));
        EXPECT_EQ(summary.freed_bytes + summary.trashed_bytes, 0u);
    }
}

}  // namespace
