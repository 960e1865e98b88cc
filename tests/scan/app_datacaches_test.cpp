#include "scan/app_datacaches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fs/fs_util.h"
#include "support/child.h"
#include "support/fixture_home.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::app_datacaches::clean_app;
using support::allocated;
using support::allocated_tree;

constexpr std::uint64_t THRESHOLD = 5'000'000;
const std::string REASON = "App/browser cache inside Application Support, rebuilds automatically.";
const std::string PERMISSION =
    "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your password: "
    "open the Trash in Finder and empty it there.";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

// Just above and just below the threshold, in the file system's allocation steps.
constexpr std::uint64_t ABOVE = 5'001'216;  // 1,221 blocks of 4,096
constexpr std::uint64_t BELOW = 4'997'120;  // 1,220 blocks of 4,096

TEST(AppDatacachesSource, OneGreenGroupPerAppAboveTheThresholdLargestFirst) {
    support::FixtureHome home;
    const std::string support_folder = home / "Library/Application Support";
    const std::string big = home.file("Library/Application Support/Big/Cache/data", 3 * ABOVE);
    home.file("Library/Application Support/Big/Profile/Code Cache/js/blob", ABOVE);
    home.file("Library/Application Support/Big/settings.json", 9'000'000);  // not a cache
    const std::string beta = home.file("Library/Application Support/Beta/GPUCache/data", ABOVE);
    const std::string alpha = home.file("Library/Application Support/Alpha/a/b/c/d/Cache/data", ABOVE);
    // Six levels down is past the walk; a cache inside a cache is taken with the outer one.
    home.file("Library/Application Support/Alpha/a/b/c/d/e/Cache/data", 4 * ABOVE);
    home.file("Library/Application Support/Nested/Caches/Cache/data", ABOVE);
    const std::string small = home.file("Library/Application Support/Small/Cache/data", BELOW);
    home.file("Library/Application Support/Cache", 7'000'000);  // a file, not an app folder
    home.file("Library/Application Support/NoCache/Data/blob", 7'000'000);
    const std::uint64_t above = allocated(beta), below = allocated(small);
    ASSERT_GT(above, THRESHOLD);
    ASSERT_LE(below, THRESHOLD);
    ASSERT_EQ(allocated(alpha), above);

    auto found = scan::app_datacaches::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found.has_value()) << found.error();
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
    EXPECT_EQ(message(clean_app(tiers, "appcache://Linked")), "success");
    EXPECT_EQ(message(clean_app(tiers, "appcache://WholeAppLink")), "success");
    EXPECT_TRUE(exists(documents + "/movie.mov"));
    EXPECT_TRUE(exists(documents + "/Cache/data"));
    EXPECT_TRUE(exists(home / "Library/Application Support/Linked/Cache"));
}

TEST(AppDatacachesSource, SkippedOnlyWithoutApplicationSupport) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    auto empty = scan::app_datacaches::scan(tiers);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    fs::remove_all(home / "Library/Application Support");
    EXPECT_EQ(scan::app_datacaches::scan(tiers).error(),
              "Couldn't read " + (home / "Library/Application Support") + ": not present on this Mac");
}

TEST(CleanApp, RefusesWhatIsNotOnePlainAppFolderName) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    home.file("Documents/Cache/keep", 10);
    home.file("Library/Application Support/App/Cache/keep", 10);
    const std::string refused[] = {
        "appcache:/App",
        "appcache:App",
        "appcache//App",
        "apcache://App",
        "/Library/Application Support/App",
        "appcache://",
        "appcache://.",
        "appcache://..",
        "appcache://../../../Documents",
        "appcache://App/Cache",
        "appcache://" + (home / "Documents"),
        std::string("appcache://App\0x", 16),
    };
    for (const auto& path : refused) {
        EXPECT_EQ(message(clean_app(tiers, path)), "Refused: " + path + " is not an app cache") << path;
    }
    EXPECT_TRUE(exists(home / "Documents/Cache/keep"));
    EXPECT_TRUE(exists(home / "Library/Application Support/App/Cache/keep"));
}

TEST(CleanApp, RemovesTheCacheFoldersPresentNowAndNothingElse) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string app = home.folder("Library/Application Support/App");
    home.file("Library/Application Support/App/Cache/a", 10);
    home.file("Library/Application Support/App/Profile/GPUCache/b", 10);
    home.file("Library/Application Support/App/Profile/Cookies", 10);
    home.file("Library/Application Support/App/settings.json", 10);
    home.file("Library/Application Support/Other/Cache/c", 10);

    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), "success");
    EXPECT_FALSE(exists(app + "/Cache"));
    EXPECT_FALSE(exists(app + "/Profile/GPUCache"));
    EXPECT_TRUE(exists(app + "/Profile/Cookies"));
    EXPECT_TRUE(exists(app + "/settings.json"));
    EXPECT_TRUE(exists(home / "Library/Application Support/Other/Cache/c"));

    // A cache that appeared since goes too; a group whose app folder is gone succeeds.
    home.file("Library/Application Support/App/New/ShaderCache/d", 10);
    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), "success");
    EXPECT_FALSE(exists(app + "/New/ShaderCache"));
    EXPECT_EQ(message(clean_app(tiers, "appcache://Gone")), "success");
}

TEST(CleanApp, AProtectedCacheFolderIsRefusedAndStays) {
    support::FixtureHome home;
    const std::string kept = home / "Library/Application Support/App/Cache";
    Tiers tiers(home.home(), {kept}, {});
    home.file("Library/Application Support/App/Cache/a", 10);
    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), "success");  // red: not a cache folder at all
    EXPECT_TRUE(exists(kept + "/a"));
}

TEST(CleanApp, StopsAtTheFirstFailureAndKeepsWhatWentGone) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string app = home.folder("Library/Application Support/App");
    for (const char* part : {"one", "two", "three"}) {
        home.file("Library/Application Support/App/" + std::string(part) + "/Cache/file", 10);
    }
    // The walk meets the three in the file system's order; the second one met cannot go.
    auto listed = scan::fs_util::children(app);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 3u);
    const std::string first = (*listed)[0] + "/Cache", second = (*listed)[1] + "/Cache", third = (*listed)[2] + "/Cache";
    home.file(second.substr(home.home().size() + 1) + "/locked/stuck", 10);
    for (const auto& entry : fs::recursive_directory_iterator(app)) {
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((second + "/locked").c_str(), 0555), 0);
    support::open_path_to_others(app);

    std::string answer = support::in_child([&] { return message(clean_app(tiers, "appcache://App")); }, true);
    EXPECT_EQ(answer, PERMISSION);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(second + "/locked/stuck"));
    EXPECT_FALSE(exists(second + "/file"));
    EXPECT_TRUE(exists(third + "/file"));
}

}  // namespace
