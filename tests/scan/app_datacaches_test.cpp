/*
 * Tests the Application Support cache source on a fixture home. App folders are filled with cache
 * folders, plain files and links of sizes set just above or below the 5,000,000-byte cut. The scan
 * result is compared with the full expected item list, sizes included. Other tests check that
 * links below Application Support are never followed or counted. They also check that the source
 * reports a skip only when the folder itself is missing.
 */
#include "scan/app_datacaches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fs/util.h"
#include "support/fixture_home.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tier;
using safety::tiers::Tiers;
using support::allocated;
using support::allocated_tree;

// The cut every app total is checked against: Small's single file is allocated at or below it and
// gets no item, while each app holding at least one ABOVE-sized file gets one.
constexpr std::uint64_t THRESHOLD = 5'000'000;
// Every expected item carries this same reason, so any item with another reason fails the whole
// vector comparison.
const std::string REASON = "App/browser cache inside Application Support, rebuilds automatically.";

// Uses lstat rather than stat, so a symlink counts as present even if its target is gone; the link
// test relies on this to see the link itself survive the scan.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Just above and just below the threshold, in the file system's allocation steps.
constexpr std::uint64_t ABOVE = 5'001'216;  // 1,221 blocks of 4,096
constexpr std::uint64_t BELOW = 4'997'120;  // 1,220 blocks of 4,096

// Big gets the largest total, and Alpha, Beta and Nested share the size `above`; the expected
// vector fixes their order as Alpha, Beta, Nested.
TEST(AppDatacachesSource, OneGreenGroupPerAppAboveTheThresholdLargestFirst) {
    support::FixtureHome home;
    const std::string support_folder = home / "Library/Application Support";
    // Big's total sums this Cache folder and Profile/Code Cache, so cache folders at different
    // depths in one app fold into a single item; settings.json adds nothing.
    const std::string big = home.file("Library/Application Support/Big/Cache/data", 3 * ABOVE);
    home.file("Library/Application Support/Big/Profile/Code Cache/js/blob", ABOVE);
    home.file("Library/Application Support/Big/settings.json", 9'000'000);  // not a cache
    const std::string beta = home.file("Library/Application Support/Beta/GPUCache/data", ABOVE);
    // Five levels below the app folder is still reached, so Alpha's total is exactly this one
    // file.
    const std::string alpha = home.file("Library/Application Support/Alpha/a/b/c/d/Cache/data", ABOVE);
    // Six levels down is past the walk; a cache inside a cache is taken with the outer one.
    home.file("Library/Application Support/Alpha/a/b/c/d/e/Cache/data", 4 * ABOVE);
    // Nested's item is measured as the whole outer Caches folder; the assertion below confirms
    // that equals the inner file alone.
    home.file("Library/Application Support/Nested/Caches/Cache/data", ABOVE);
    const std::string small = home.file("Library/Application Support/Small/Cache/data", BELOW);
    // A plain file named Cache at the top level gives no item, and neither does NoCache, whose
    // folder has no cache-named folder.
    home.file("Library/Application Support/Cache", 7'000'000);  // a file, not an app folder
    home.file("Library/Application Support/NoCache/Data/blob", 7'000'000);
    // These assertions stop the test if the file system allocates in steps other than 4,096, since
    // every expected size depends on that.
    const std::uint64_t above = allocated(beta), below = allocated(small);
    ASSERT_GT(above, THRESHOLD);
    ASSERT_LE(below, THRESHOLD);
    ASSERT_EQ(allocated(alpha), above);

    auto found = scan::app_datacaches::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found.has_value()) << found.error();
    // 3 × ABOVE plus ABOVE, each as allocated on disk, not as written.
    const std::uint64_t big_total = allocated(big) + above;
    const std::uint64_t nested_total = allocated_tree(support_folder + "/Nested/Caches");
    const std::vector<scan::ScanItem> expected = {
        {"appcache://Big", "app_datacaches", "Big caches", big_total, Tier::green, REASON},
        {"appcache://Alpha", "app_datacaches", "Alpha caches", above, Tier::green, REASON},
        {"appcache://Beta", "app_datacaches", "Beta caches", above, Tier::green, REASON},
        {"appcache://Nested", "app_datacaches", "Nested caches", nested_total, Tier::green, REASON},
    };
    ASSERT_EQ(nested_total, above);
    EXPECT_EQ(*found, expected);
}

// Every link here points into Documents/big, whose files are 2 × ABOVE. Following any link would
// therefore produce an item above the cut.
TEST(AppDatacachesSource, NeverFollowsALinkBelowApplicationSupport) {
    support::FixtureHome home;
    const std::string documents = home.folder("Documents/big");
    home.file("Documents/big/movie.mov", 2 * ABOVE);
    home.file("Documents/big/Cache/data", 2 * ABOVE);
    home.folder("Library/Application Support/Linked");
    home.symlink("Library/Application Support/Linked/Cache", documents);
    home.symlink("Library/Application Support/Linked/Profile", documents);
    home.symlink("Library/Application Support/WholeAppLink", documents);
    Tiers tiers(home.home(), {}, {});

    auto found = scan::app_datacaches::scan(tiers);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->empty());
    // cache_dirs_for, asked per app, finds no cache folder through a link either: not for an app
    // folder holding links, nor for an app folder that is itself a link.
    EXPECT_TRUE(scan::app_datacaches::cache_dirs_for(tiers, "Linked").empty());
    EXPECT_TRUE(scan::app_datacaches::cache_dirs_for(tiers, "WholeAppLink").empty());
    // The scan changes nothing: the link targets and the link itself are all still present.
    EXPECT_TRUE(exists(documents + "/movie.mov"));
    EXPECT_TRUE(exists(documents + "/Cache/data"));
    EXPECT_TRUE(exists(home / "Library/Application Support/Linked/Cache"));
}

TEST(AppDatacachesSource, SkippedOnlyWithoutApplicationSupport) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    // The fixture home already has an empty Application Support, which gives an empty list rather
    // than an error.
    auto empty = scan::app_datacaches::scan(tiers);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    // Only once the folder is gone does scan return an error, whose text names the path.
    fs::remove_all(home / "Library/Application Support");
    EXPECT_EQ(scan::app_datacaches::scan(tiers).error(),
              "Couldn't read " + (home / "Library/Application Support") + ": not present on this Mac");
}

}  // namespace
