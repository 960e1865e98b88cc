// What the duplicate finder offers for removal, removed by the real clean: every copy it
// marks as a duplicate can go and the copy it keeps is still there, whether a search folder
// is a link into another or names of one file are hard links.
#include <gtest/gtest.h>

#include "clean/clean.h"
#include "scan/tools/duplicates.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tiers;
using support::bytes_of;
using support::present;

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
        std::vector<clean::CleanRequest> offered;
        std::vector<std::string> kept;
        for (const auto& group : report.groups) {
            for (const auto& file : group.files) {
                if (file.keep) kept.push_back(file.path);
                else offered.push_back({file.path, file.name, category, file.size});
            }
        }
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(kept, (std::vector<std::string>{h + "/Desktop/photo.raw", h + "/Movies/song.flac"}));

        support::FakeApp app;
        auto summary = clean::run(app, Tiers(h, {}, {}), offered, true, "immediate");
        EXPECT_TRUE(summary.skipped.empty());
        EXPECT_FALSE(present(h + "/Downloads/photo-copy.raw"));
        EXPECT_FALSE(present(h + "/Music/song-again.flac"));
        EXPECT_EQ(bytes_of(h + "/Documents/Desktop/photo.raw"), std::string(1'200'000, 'p'));
        EXPECT_EQ(bytes_of(h + "/Movies/song.flac"), std::string(1'500'000, 's'));
        const std::vector<std::string> moved = {"photo-copy.raw", "song-again.flac"};
        EXPECT_EQ(support::names_in(h + "/.Trash"), category == "manual" ? moved : std::vector<std::string>());
    }
}

}  // namespace
