// The project-dependency and old-tool-data sources on a fixture home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "scan/node_modules.h"
#include "scan/orphans.h"
#include "scan/source_rows.h"
#include "support/fixture_home.h"
#include "support/mount_namespace.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan_test::Row;
using scan_test::rows;
using scan_test::skipped;
using support::allocated_tree;

namespace fs = std::filesystem;

// Sizes are planned in whole 4,096-byte blocks, so a file's allocated size lands on a known side
// of a threshold. For example, below rounds 10,000 down to 8,192.
constexpr std::uint64_t BLOCK = 4096;
// A size whose allocation lies just below, or `steps` blocks above, a threshold.
constexpr std::uint64_t below(std::uint64_t threshold) { return threshold / BLOCK * BLOCK; }
// Counts from the rounded-down value, not from the threshold: with 10,000 and steps 3 it gives
// 8,192 + 3 × 4,096 = 20,480. When the threshold is already a block multiple, one step lands
// exactly one block over it.
constexpr std::uint64_t above(std::uint64_t threshold, std::uint64_t steps = 1) {
    return below(threshold) + steps * BLOCK;
}

// Only a/b/c/node_modules at the fourth level is found; a/b/c/d/node_modules at the fifth is not.
// site/node_modules is reported but the package folder nested inside it is not. Hidden folders, a
// file named node_modules and folders reached through links are left out, and the cycle still
// yields loop's folder once.
TEST(NodeModules, CollectGoesFourLevelsDeepThroughRealFoldersOnly) {
    support::FixtureHome home;
    const std::string projects = home.folder("Projects");
    for (auto folder : {"a/b/c/node_modules", "a/b/c/d/node_modules", "site/node_modules/x/node_modules",
                        "site/.hidden/node_modules", "loop/node_modules"})
        home.folder(std::string("Projects/") + folder);
    home.file("Projects/a/node_modules", 10);  // a file, not a package folder
    // Points back at its own folder, so a walk that followed links would not end, or would report
    // loop's folder again.
    home.symlink("Projects/loop/again", ".");  // a cycle
    home.file_outside("outside/node_modules/pkg", 2'000'000);
    home.symlink("Projects/escape", "../../outside");
    home.symlink("Projects/linked/node_modules", "../../../outside/node_modules");

    std::vector<std::string> found;
    scan::node_modules::collect(projects, 0, found);
    EXPECT_THAT(found, testing::UnorderedElementsAre(projects + "/a/b/c/node_modules", projects + "/site/node_modules",
                                                     projects + "/loop/node_modules"));

    found.clear();
    // The second argument is the level collect starts at. Starting at 4 leaves no room, so even
    // site/node_modules, two levels down, is not reported.
    scan::node_modules::collect(projects, 4, found);
    EXPECT_THAT(found, testing::IsEmpty());
}

// Another disk mounted inside a project folder is not walked: its package folders are not the
// project's, and measuring them would count another disk.
TEST(NodeModules, CollectNeverWalksIntoAnotherDiskMountedBelow) {
    support::FixtureHome home;
    const std::string projects = home.folder("Projects");
    const std::string own = home.folder("Projects/app/node_modules");
    const std::string at = home.folder("Projects/app/disk");
    home.file_outside("disk/site/node_modules/pkg", 10);

    // Runs the lambda with the fixture's disk folder bind-mounted over Projects/app/disk. The
    // found folders are joined with semicolons so that one comparison checks the whole list.
    auto ran = support::with_bind_mounts({{home.root() + "/disk", at}}, [&] {
        std::vector<std::string> found;
        scan::node_modules::collect(projects, 0, found);
        std::string out;
        for (const auto& folder : found) out += folder + ";";
        return out;
    });
    // When the helper cannot set up the mount it returns an error, and the test is skipped with
    // that reason instead of failing.
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, own + ";");
}

TEST(NodeModules, AboveOneMillionBytesNamedAfterTheProjectWalkedOncePerFolder) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    constexpr auto THRESHOLD = scan::node_modules::THRESHOLD;
    home.allocate("Developer/app/node_modules/react/index.js", above(THRESHOLD, 3));
    home.allocate("Developer/tools/cli/node_modules/x", above(THRESHOLD, 2));
    home.allocate("work/node_modules/y", above(THRESHOLD));
    // Allocated just under the threshold, so no row is expected; the asserts below confirm each
    // side.
    home.allocate("Projects/small/node_modules/z", below(THRESHOLD));
    home.allocate("Downloads/kit/node_modules/w", above(THRESHOLD, 4));
    ASSERT_GT(allocated_tree(home / "work/node_modules"), THRESHOLD);
    ASSERT_LE(allocated_tree(home / "Projects/small/node_modules"), THRESHOLD);
    // Another name for ~/Developer: walked once, under the first name in the table.
    home.symlink("code", "Developer");

    // Rows come largest first, from kit (four blocks over) down to work (one block over). Each row
    // is named after the folder holding node_modules, and code, a link to Developer, adds no
    // second copy of app or cli.
    auto found = scan::node_modules::scan(tiers);
    EXPECT_EQ(rows(found),
              (std::vector<Row>{
                  {"kit \u00B7 node_modules", allocated_tree(home / "Downloads/kit/node_modules"), Tier::amber},
                  {"app \u00B7 node_modules", allocated_tree(home / "Developer/app/node_modules"), Tier::amber},
                  {"cli \u00B7 node_modules", allocated_tree(home / "Developer/tools/cli/node_modules"), Tier::amber},
                  {"work \u00B7 node_modules", allocated_tree(home / "work/node_modules"), Tier::amber},
              }));
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)[1].path, home / "Developer/app/node_modules");
    EXPECT_EQ((*found)[1].category, "node_modules");
    EXPECT_EQ((*found)[1].reason, "Project dependencies. Rebuild anytime with `npm install`.");

    // With every folder that held packages gone, there are no rows and no skip sentence: finding
    // nothing is not a skip.
    fs::remove_all(home / "Developer");
    fs::remove_all(home / "work");
    fs::remove_all(home / "Downloads");
    auto none = scan::node_modules::scan(tiers);
    EXPECT_EQ(skipped(none), "");
    EXPECT_EQ(rows(none), std::vector<Row>{});
}

class Orphans : public testing::Test {
protected:
    // A hidden folder holding one file of `bytes`, last modified `days` ago.
    void old_folder(const std::string& name, std::uint64_t bytes, double days) {
        home.allocate(name + "/data", bytes);
        home.age_days(name, days);
    }
    support::FixtureHome home;
    // Declared after home, so it is built from the fixture's home path, because members are
    // initialised in declaration order.
    const Tiers tiers{home.home(), {}, {}};
};

TEST_F(Orphans, HiddenFoldersOlderThanNinetyDaysAboveTenMillionBytes) {
    constexpr auto THRESHOLD = scan::orphans::FOLDER_THRESHOLD;
    old_folder(".oldtool", above(THRESHOLD, 2), 91);
    old_folder(".trash", above(THRESHOLD), 91);  // the keep-list compares case
    old_folder(".recent", above(THRESHOLD), 89);
    old_folder(".small", below(THRESHOLD), 91);
    old_folder(".gradle", above(THRESHOLD), 91);
    old_folder(".Trash", above(THRESHOLD), 91);
    old_folder("Visible", above(THRESHOLD), 91);
    home.allocate(".hidden-file", above(THRESHOLD));
    home.age_days(".hidden-file", 91);
    // A link to an old, large folder counts as the link.
    home.file_outside("outside/blob", above(THRESHOLD));
    home.symlink(".linked", "../outside");
    home.age_days(".linked", 91);
    ASSERT_LE(allocated_tree(home / ".small"), THRESHOLD);

    auto found = scan::orphans::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {".oldtool (old tool data)", allocated_tree(home / ".oldtool"), Tier::amber},
                               {".trash (old tool data)", allocated_tree(home / ".trash"), Tier::amber},
                           }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, home / ".oldtool");
    EXPECT_EQ(found->front().category, "orphans");
    EXPECT_EQ(found->front().reason, "Hidden tool folder untouched for 90+ days, likely from an app you removed.");
    // The scan only reads: the file behind the link is still there.
    EXPECT_TRUE(fs::exists(home.root() + "/outside/blob"));
}

TEST_F(Orphans, DockerDesktopDataAboveFiveHundredMillionBytesWhateverItsAge) {
    constexpr auto THRESHOLD = scan::orphans::DOCKER_DESKTOP_THRESHOLD;
    const std::string data = home / "Library/Containers/com.docker.docker/Data";
    // Only one day old, so the hidden-folder rule finds nothing and any row must come from the
    // Docker rule.
    old_folder(".recent", above(scan::orphans::FOLDER_THRESHOLD), 1);
    // Reserving this much costs the file system a block of its own for the extent tree.
    home.allocate("Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", below(THRESHOLD) - 4 * BLOCK);
    ASSERT_LE(allocated_tree(data), THRESHOLD);
    // Just under the threshold, Docker's data gives no row, and the source answers with its
    // no-orphans sentence.
    EXPECT_EQ(skipped(scan::orphans::scan(tiers)), "No orphaned tool data found");

    // The same file, now one block above the threshold, makes the Data folder a single row even
    // though no age was set on it.
    home.allocate("Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", above(THRESHOLD));
    ASSERT_GT(allocated_tree(data), THRESHOLD);
    auto found = scan::orphans::scan(tiers);
    EXPECT_EQ(rows(found), (std::vector<Row>{{"Docker Desktop data", allocated_tree(data), Tier::amber}}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, data);
    EXPECT_EQ(found->front().reason, "Docker Desktop's disk. Removing it deletes ALL containers, images and volumes.");
}

TEST_F(Orphans, AnUnreadableHomeIsSkippedWithTheListingSentence) {
    // A home that does not exist: the source is skipped with a sentence naming the path and why it
    // couldn't be read.
    const Tiers missing(home / "gone", {}, {});
    EXPECT_EQ(skipped(scan::orphans::scan(missing)), "Couldn't read " + home / "gone" + ": not present on this Mac");
}

}  // namespace
