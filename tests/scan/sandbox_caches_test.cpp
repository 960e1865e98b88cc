/*
 * Checks the sandbox-caches source on a fixture home: container caches, saved window states, old
 * iOS updates and QuickLook thumbnails, each as one item, largest first. The thumbnails' place
 * comes from running getconf for DARWIN_USER_CACHE_DIR, so each test fakes that tool:
 * PerUserCaches gives a working one, redirect_to_missing removes it, and FixtureTool scripts its
 * output, status and delay. Other tests cover protected tiers, links and a failing or hanging
 * getconf.
 */
#include "scan/sandbox_caches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/per_user_caches.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tier;
using safety::tiers::Tiers;
using support::file_at;
using support::PerUserCaches;
using support::QUICKLOOK;
using support::allocated;
using support::allocated_tree;

// A container's Caches folder gives an item only above this. ABOVE and BELOW straddle it in whole
// blocks, so block rounding cannot move a file across.
constexpr std::uint64_t THRESHOLD = 1'000'000;
constexpr std::uint64_t ABOVE = 1'003'520;  // 245 blocks of 4,096
constexpr std::uint64_t BELOW = 999'424;    // 244 blocks of 4,096

// Uses lstat, not stat, so a path that is itself a link counts as present without being followed.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST(SandboxCachesSource, TheFourKindsLargestFirst) {
    support::FixtureHome home;
    PerUserCaches getconf(home);
    const std::string big = home.file("Library/Containers/com.big/Data/Library/Caches/blob", 3 * ABOVE);
    // Outside Data/Library/Caches, so five blocks' worth gives no item. com.small is under the
    // threshold, com.empty has no Caches, and stray-file is not a folder.
    home.file("Library/Containers/com.big/Data/Documents/mine", 5 * ABOVE);  // not a cache
    const std::string edge = home.file("Library/Containers/com.edge/Data/Library/Caches/blob", ABOVE);
    const std::string small = home.file("Library/Containers/com.small/Data/Library/Caches/blob", BELOW);
    home.folder("Library/Containers/com.empty/Data");
    home.file("Library/Containers/stray-file", 5 * ABOVE);
    // Each saved state is about half of ABOVE. The folder is reported as one contents item sized
    // by its whole tree.
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", ABOVE / 2);
    home.file("Library/Saved Application State/com.b.savedState/data.data", ABOVE / 2 + 8192);
    home.file("Library/iTunes/iPhone Software Updates/iPhone_15.ipsw", 2 * ABOVE);
    // Placed in the QuickLook folder under the per-user cache folder that the fake getconf prints.
    const std::string thumbs = file_at(getconf.quicklook() + "/exclusive/thumbnails.data", 4 * ABOVE);
    ASSERT_GT(allocated(edge), THRESHOLD);
    ASSERT_LE(allocated(small), THRESHOLD);

    auto found = scan::sandbox_caches::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found.has_value());
    const std::string saved = home / "Library/Saved Application State";
    const std::string updates = home / "Library/iTunes/iPhone Software Updates";
    const std::vector<scan::ScanItem> expected = {
        {getconf.quicklook() + "/*", "sandbox_caches", "QuickLook thumbnails", allocated(thumbs), Tier::green,
         "Preview thumbnails. macOS regenerates them on demand.", items::Kind::contents},
        {home / "Library/Containers/com.big/Data/Library/Caches", "sandbox_caches", "com.big (sandbox cache)",
         allocated(big), Tier::green, "Sandboxed app cache, rebuilds automatically."},
        {updates + "/*", "sandbox_caches", "Old iOS software updates", allocated_tree(updates), Tier::green,
         "iOS updates already applied, safe to remove.", items::Kind::contents},
        {saved + "/*", "sandbox_caches", "Saved window states", allocated_tree(saved), Tier::green,
         "Window-restore state, recreated the next time apps quit.", items::Kind::contents},
        {home / "Library/Containers/com.edge/Data/Library/Caches", "sandbox_caches", "com.edge (sandbox cache)",
         allocated(edge), Tier::green, "Sandboxed app cache, rebuilds automatically."},
    };
    EXPECT_EQ(*found, expected);
    // The tool ran exactly once, asked only for DARWIN_USER_CACHE_DIR.
    EXPECT_EQ(getconf.tool.calls(), (support::FixtureTool::Calls{{"DARWIN_USER_CACHE_DIR"}}));
}

TEST(SandboxCachesSource, AProtectedPlaceKeepsItsTier) {
    support::FixtureHome home;
    support::redirect_to_missing("getconf");
    const std::string saved = home / "Library/Saved Application State";
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", 2 * ABOVE);
    // The saved-state folder is in the Tiers' second list, so its item comes out red. With getconf
    // missing there is no thumbnails item, which leaves exactly one item.
    auto found = scan::sandbox_caches::scan(Tiers(home.home(), {saved}, {}));
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].tier, Tier::red);
}

TEST(SandboxCachesSource, LinksInsideAContainerGiveNoItem) {
    support::FixtureHome home;
    support::redirect_to_missing("getconf");
    const std::string documents = home.folder("Documents/Library/Caches");
    home.file("Documents/Library/Caches/thesis.pdf", 3 * ABOVE);
    home.folder("Library/Containers/com.caches-link/Data/Library");
    // Links at each level, Caches, Library, Data and the whole container, all lead to Documents.
    // None may be reported, and thesis.pdf must survive the scan.
    home.symlink("Library/Containers/com.caches-link/Data/Library/Caches", documents);
    home.folder("Library/Containers/com.library-link/Data");
    home.symlink("Library/Containers/com.library-link/Data/Library", home / "Documents/Library");
    home.folder("Library/Containers/com.data-link");
    home.symlink("Library/Containers/com.data-link/Data", home / "Documents");
    home.symlink("Library/Containers/com.whole-link", home.folder("Documents/Fake"));
    home.folder("Documents/Fake/Data/Library");
    home.symlink("Documents/Fake/Data/Library/Caches", documents);
    // A link as the whole saved-state folder is not walked either.
    fs::remove(home / "Library/Saved Application State");
    home.symlink("Library/Saved Application State", documents);

    auto found = scan::sandbox_caches::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->empty());
    EXPECT_TRUE(exists(documents + "/thesis.pdf"));
}

TEST(SandboxCachesSource, NeverSkippedAndTheQuickLookStepOnlyEverDropsItsItem) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    // No containers, so a thumbnails item is the only one the source could give.
    fs::remove(home / "Library/Containers");
    support::FixtureTool getconf("getconf");
    const std::string somewhere = home.tmp() + "/C";
    file_at(somewhere + "/" + std::string(QUICKLOOK) + "/thumbs", 2 * ABOVE);
    // Each output names no folder, a relative one, or a path that climbs with "..". None yields an
    // item, and the source still returns a list rather than a skip.
    const std::string prints[] = {
        "",                                  // nothing
        "getconf: Unrecognized variable\n",  // relative
        "   /  \n",                          // nothing left once the separators go
        somewhere + "/../C/\n",              // climbs
        "C/\n",
    };
    for (const auto& text : prints) {
        getconf.set_stdout(text);
        auto found = scan::sandbox_caches::scan(tiers);
        ASSERT_TRUE(found.has_value()) << text;
        EXPECT_TRUE(found->empty()) << text;
    }
    // Its exit status is not looked at.
    getconf.set_stdout(somewhere + "\n").set_status(1);
    auto failed = scan::sandbox_caches::scan(tiers);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->size(), 1u);
    // A getconf that hangs cannot hold back the scan.
    getconf.set_status(0).set_delay(std::chrono::seconds(30));
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    auto hung = scan::sandbox_caches::scan(tiers);
    ASSERT_TRUE(hung.has_value());
    EXPECT_TRUE(hung->empty());
}

}  // namespace
