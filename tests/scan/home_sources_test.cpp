// The home-folder cache and download sources on a fixture home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "scan/caches.h"
#include "scan/dev_caches.h"
#include "scan/downloads.h"
#include "fs/util.h"
#include "scan/installers.h"
#include "scan/logs.h"
#include "scan/source_rows.h"
#include "scan/xcode.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan_test::Row;
using scan_test::rows;
using scan_test::skipped;
using support::allocated;
using support::allocated_tree;

namespace fs = std::filesystem;

// The two names in the order the folder lists them.
std::pair<std::string, std::string> listing_order(const std::string& folder, const std::string& a,
                                                  const std::string& b) {
    // Entries come back as full paths, so each is compared with folder + "/" + name. If neither
    // name is found, the pair keeps the given order.
    auto entries = scan::fs_util::children(folder);
    for (const auto& entry : *entries) {
        if (entry == folder + "/" + a) return {a, b};
        if (entry == folder + "/" + b) return {b, a};
    }
    return {a, b};
}

// Pairs a source's scan function with its folder and reason, so one test body checks caches and
// logs alike.
struct Twin {
    const char* source;
    scan::Found (*scan)(const Tiers&);
    const char* folder;
    const char* reason;
};

const Twin TWINS[] = {
    {"caches", scan::caches::scan, "Library/Caches", "Temp files macOS & apps recreate as needed."},
    {"logs", scan::logs::scan, "Library/Logs", "Diagnostic logs safe to clear."},
};

// Each top-level entry becomes one green item: a folder by its whole tree, a file by itself. Empty
// entries are dropped and larger entries come first. Equal sizes keep the order the folder lists
// them in.
TEST(CachesAndLogs, EveryEntryMeasuredEmptyOnesDroppedLargestFirstTiesInListingOrder) {
    for (const auto& twin : TWINS) {
        SCOPED_TRACE(twin.source);
        support::FixtureHome home;
        const Tiers tiers(home.home(), {}, {});
        const std::string folder = home / twin.folder;
        const std::string rel = twin.folder;
        home.file(rel + "/com.big/a", 60'000);
        home.file(rel + "/com.big/sub/b", 30'000);
        home.file(rel + "/one.db", 20'000);
        home.file(rel + "/two.db", 20'000);
        // A zero-byte file and an empty folder give no item.
        home.file(rel + "/empty.log", 0);
        home.folder(rel + "/empty-folder");
        // A link out of the folder counts as itself: its target is neither measured nor reported.
        home.file_outside("outside/huge", 300'000);
        home.symlink(rel + "/escape", "../../../outside");

        auto found = twin.scan(tiers);
        // one.db and two.db are the same size, so their expected order is whatever the file system
        // lists first.
        auto [first, second] = listing_order(folder, "one.db", "two.db");
        EXPECT_THAT(rows(found), testing::ElementsAre(Row{"com.big", allocated_tree(folder + "/com.big"), Tier::green},
                                                      Row{first, allocated(folder + "/" + first), Tier::green},
                                                      Row{second, allocated(folder + "/" + second), Tier::green}));
        ASSERT_TRUE(found);
        const auto& big = found->front();
        EXPECT_EQ(big.path, folder + "/com.big");
        EXPECT_EQ(big.category, twin.source);
        EXPECT_EQ(big.reason, twin.reason);
        // The target outside the folder still exists with its data, so the scan left it untouched.
        EXPECT_GT(allocated(home.root() + "/outside/huge"), 0u);

        // An empty folder gives no rows and no skip; only a missing folder gives the skip
        // sentence.
        fs::remove_all(folder);
        fs::create_directories(folder);
        EXPECT_EQ(rows(twin.scan(tiers)), std::vector<Row>{});
        EXPECT_EQ(skipped(twin.scan(tiers)), "");
        fs::remove(folder);
        EXPECT_EQ(skipped(twin.scan(tiers)), "Couldn't read " + folder + ": not present on this Mac");
    }
}

TEST(Installers, PackagesAndImagesInDownloadsAndMacOSInstallers) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string downloads = home / "Downloads";
    const std::string apps = home / "Apps";
    home.file("Downloads/setup.dmg", 30'000);
    // Tool.PKG is an item, but amber. The other non-empty files give no item: their extension is
    // another, follows another, or is the whole name.
    home.file("Downloads/Tool.PKG", 20'000);
    home.file("Downloads/empty.pkg", 0);
    home.file("Downloads/notes.txt", 90'000);
    home.file("Downloads/bundle.dmg.zip", 90'000);
    home.file("Downloads/.dmg", 90'000);
    home.file("Downloads/setup.dmgx", 90'000);
    home.file("Apps/Install macOS Sonoma.app/Contents/x", 50'000);
    // Only names beginning with "Install macOS" in capitals and ending in .app count in the
    // applications folder; each is amber.
    home.file("Apps/install macOS Ventura.app/Contents/x", 90'000);
    home.file("Apps/Install macOS Beta/x", 90'000);

    const auto expected = std::vector<Row>{
        {"Install macOS Sonoma.app", allocated_tree(apps + "/Install macOS Sonoma.app"), Tier::amber},
        {"setup.dmg", allocated(downloads + "/setup.dmg"), Tier::green},
        // Only the lower-case extensions are green in Downloads.
        {"Tool.PKG", allocated(downloads + "/Tool.PKG"), Tier::amber},
    };
    // scan_with takes the applications folder as an argument, so the test points it at a fixture
    // folder.
    auto found = scan::installers::scan_with(tiers, apps);
    EXPECT_EQ(rows(found), expected);
    ASSERT_TRUE(found);
    for (const auto& item : *found) {
        EXPECT_EQ(item.category, "installers");
        EXPECT_EQ(item.reason, "Leftover installers you already ran, and re-downloadable.");
    }

    // Without the applications folder the Downloads findings still stand.
    EXPECT_EQ(rows(scan::installers::scan_with(tiers, home / "no-such-folder")),
              std::vector<Row>(expected.begin() + 1, expected.end()));
    // Without Downloads the source is skipped even though the applications folder still exists.
    fs::remove_all(downloads);
    EXPECT_EQ(skipped(scan::installers::scan_with(tiers, apps)),
              "Couldn't read " + downloads + ": not present on this Mac");
}

// Entries of DerivedData, iOS DeviceSupport and CoreSimulator/Caches each become green items with
// their folder's reason. Empty entries and Archives give none.
TEST(Xcode, ThreeFoldersWithTheirReasonsAndTheSkipWithoutDeveloper) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string developer = home / "Library/Developer";
    home.file("Library/Developer/Xcode/DerivedData/App-abc/Build/x", 40'000);
    home.file("Library/Developer/Xcode/DerivedData/empty.txt", 0);
    home.file("Library/Developer/Xcode/iOS DeviceSupport/17.0 (21A329)/Symbols/x", 30'000);
    home.file("Library/Developer/CoreSimulator/Caches/dyld/x", 20'000);
    home.file("Library/Developer/Xcode/Archives/old/x", 90'000);  // not one of the three

    auto found = scan::xcode::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {"App-abc", allocated_tree(developer + "/Xcode/DerivedData/App-abc"), Tier::green},
                               {"17.0 (21A329)", allocated_tree(developer + "/Xcode/iOS DeviceSupport/17.0 (21A329)"),
                                Tier::green},
                               {"dyld", allocated_tree(developer + "/CoreSimulator/Caches/dyld"), Tier::green},
                           }));
    ASSERT_TRUE(found);
    std::vector<std::string> reasons;
    for (const auto& item : *found) reasons.push_back(item.reason);
    EXPECT_THAT(reasons, testing::ElementsAre("Regenerates the next time you build. Safe.",
                                              "Old device symbols. Re-sync from the device when needed.",
                                              "Simulator caches, rebuilt automatically."));

    // With Developer still present but its three folders gone, the result is an empty list. Only
    // removing Developer itself gives the "isn't installed" skip.
    fs::remove_all(developer + "/Xcode");
    fs::remove_all(developer + "/CoreSimulator");
    EXPECT_EQ(rows(scan::xcode::scan(tiers)), std::vector<Row>{});
    EXPECT_EQ(skipped(scan::xcode::scan(tiers)), "");
    fs::remove_all(developer);
    EXPECT_EQ(skipped(scan::xcode::scan(tiers)), "Xcode isn't installed on this Mac");
}

class DevCaches : public testing::Test {
protected:
    DevCaches() {
        // Start with none of the eight tool folders.
        fs::remove_all(home / ".npm");
        fs::remove_all(home / ".cache");
    }
    support::FixtureHome home;
    // Declared after home, so home is already constructed when tiers reads home.home().
    const Tiers tiers{home.home(), {}, {}};
};

// Fixed tool folders such as .npm/_cacache become one item each; the entries of .cache are
// reported one by one.
TEST_F(DevCaches, ToolFoldersAsOneItemAndTheSharedCacheEntryByEntry) {
    home.file(".npm/_cacache/index/a", 30'000);
    home.file(".npm/_cacache/content/b", 30'000);
    home.file("Library/pnpm/store/v3/x", 20'000);
    home.file("anaconda3/pkgs/numpy/x", 50'000);
    home.folder(".conda/pkgs");  // found, but empty: no item
    home.file(".cache/pip/http/x", 40'000);
    // Model folders are the AI-model source's; a folder that only holds one stays here, amber.
    home.file(".cache/huggingface/hub/model.bin", 500'000);
    home.file(".cache/whisper/base.pt", 400'000);
    home.file(".cache/torch/hub/checkpoints/w.pth", 60'000);
    home.file(".cache/stray.txt", 0);

    const std::string npm = home / ".npm/_cacache";
    auto found = scan::dev_caches::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {"_cacache", allocated_tree(npm + "/index") + allocated_tree(npm + "/content"),
                                Tier::green},
                               {"torch", allocated_tree(home / ".cache/torch"), Tier::amber},
                               // Green only as a whole folder: what lies inside falls through to amber.
                               {"pkgs", allocated_tree(home / "anaconda3/pkgs"), Tier::green},
                               {"pip", allocated_tree(home / ".cache/pip"), Tier::green},
                               {"store", allocated_tree(home / "Library/pnpm/store"), Tier::green},
                           }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, npm);
    for (const auto& item : *found) {
        EXPECT_EQ(item.category, "dev_caches");
        EXPECT_EQ(item.reason, "Re-downloads packages on demand.");
    }
}

TEST_F(DevCaches, SkippedOnlyWhenNoToolFolderCanBeListed) {
    // Neither a missing folder nor a plain file at a tool folder's path counts as found.
    EXPECT_EQ(skipped(scan::dev_caches::scan(tiers)), "No developer tool caches on this Mac");
    home.file(".npm/_cacache", 50'000);  // a file, not a folder: still none found
    EXPECT_EQ(skipped(scan::dev_caches::scan(tiers)), "No developer tool caches on this Mac");
    fs::remove(home / ".npm/_cacache");

    // All eight folders present but empty: found, so no skip, yet no rows.
    for (auto folder : {".npm/_cacache", ".yarn/cache", "Library/pnpm/store", "anaconda3/pkgs", "miniconda3/pkgs",
                        ".conda/pkgs", ".cargo/registry/cache", ".cache"})
        home.folder(folder);
    auto found = scan::dev_caches::scan(tiers);
    EXPECT_EQ(skipped(found), "");
    EXPECT_EQ(rows(found), std::vector<Row>{});
}

TEST_F(DevCaches, ALinkedToolFolderIsMeasuredAsTheLink) {
    // Elsewhere: folders the links lead to, which must be neither reported nor touched.
    home.file_outside("elsewhere/yarn/blob", 200'000);
    home.file_outside("elsewhere/conda/pkgs/blob", 200'000);
    home.file_outside("elsewhere/cache/tool/blob", 200'000);
    // One link replaces a tool folder itself, one lies on the way to a tool folder, and one
    // replaces the shared .cache; none of them yields an item.
    home.symlink(".yarn/cache", "../../elsewhere/yarn");
    home.symlink(".conda", "../elsewhere/conda");  // a link on the way to the tool folder
    home.symlink(".cache", "../elsewhere/cache");
    home.file(".cargo/registry/cache/crate/x", 30'000);

    auto found = scan::dev_caches::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{{"cache", allocated_tree(home / ".cargo/registry/cache"), Tier::green}}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, home / ".cargo/registry/cache");
    // The scan neither reported nor removed anything behind the links.
    for (auto target : {"/elsewhere/yarn/blob", "/elsewhere/conda/pkgs/blob", "/elsewhere/cache/tool/blob"})
        EXPECT_TRUE(fs::exists(home.root() + target)) << target;

    // The links alone still count as found tool folders.
    fs::remove_all(home / ".cargo");
    EXPECT_EQ(skipped(scan::dev_caches::scan(tiers)), "");
}

TEST(Downloads, ArchivesStrictlyAboveTenMillionBytes) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string downloads = home / "Downloads";
    constexpr std::uint64_t BLOCK = 4096;
    // THRESHOLD / BLOCK * BLOCK rounds the threshold down to whole 4,096-byte blocks.
    constexpr std::uint64_t BELOW = scan::downloads::THRESHOLD / BLOCK * BLOCK;  // 9,998,336
    constexpr std::uint64_t ABOVE = BELOW + BLOCK;                                // 10,002,432
    // Upper-case extensions and the two-part .tar.gz count. A name that is only ".zip" and a
    // non-archive .mp4 give no item.
    home.allocate("Downloads/big.zip", ABOVE + BLOCK);
    home.allocate("Downloads/source.tar.gz", ABOVE);
    home.allocate("Downloads/DATA.TGZ", ABOVE + 2 * BLOCK);
    home.allocate("Downloads/small.7z", BELOW);
    home.allocate("Downloads/.zip", ABOVE);
    home.allocate("Downloads/movie.mp4", ABOVE);
    // These assertions stop the test if allocation on disk does not land on each side of the
    // threshold as planned.
    ASSERT_GT(allocated(downloads + "/source.tar.gz"), scan::downloads::THRESHOLD);
    ASSERT_LE(allocated(downloads + "/small.7z"), scan::downloads::THRESHOLD);

    auto found = scan::downloads::scan(tiers);
    // Largest first, all amber, each measured as the single file.
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {"DATA.TGZ", allocated(downloads + "/DATA.TGZ"), Tier::amber},
                               {"big.zip", allocated(downloads + "/big.zip"), Tier::amber},
                               {"source.tar.gz", allocated(downloads + "/source.tar.gz"), Tier::amber},
                           }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().category, "downloads");
    EXPECT_EQ(found->front().reason, "Archive in Downloads, often already unpacked. Goes to Trash, not deleted.");

    // Without Downloads the source gives the skip sentence naming its path.
    fs::remove_all(downloads);
    EXPECT_EQ(skipped(scan::downloads::scan(tiers)), "Couldn't read " + downloads + ": not present on this Mac");
}

}  // namespace
