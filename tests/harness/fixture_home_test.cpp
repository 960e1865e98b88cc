/*
 * Tests the fixture home used by other tests: FixtureHome lays out the macOS home folders under
 * its own root, and the fixture_home program, reached through sysbin's "ps" tool, must build an
 * identical tree elsewhere. The helpers are checked too: file sizes and allocation, hard links
 * counted once per name, symlinks not followed, back-dated modification times, and refusal of
 * paths that climb out of the root.
 */
#include "support/fixture_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;

// Collects the relative path of every entry under root into a set, so the two trees compare
// regardless of iteration order.
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) entries.insert(fs::relative(entry.path(), root));
    return entries;
}

TEST(FixtureHome, TheBuilderAndTheCommandLayOutTheSameTree) {
    support::FixtureHome home;
    for (auto relative : support::macos_home_layout()) {
        EXPECT_TRUE(fs::is_directory(home / relative)) << relative;
    }
    const std::string elsewhere = home.root() + "/e2e/home";
    // Runs of the tool named ps start the fixture_home program instead, so the command below
    // builds the tree at the given folder.
    sysbin::testing::redirect("ps", std::string(QUVEL_TEST_PROGRAMS_DIR) + "/fixture_home");
    auto built = sysbin::run(sysbin::cmd("ps").arg(elsewhere));
    ASSERT_TRUE(built && built->success()) << (built ? built->err : built.error());
    EXPECT_EQ(tree(elsewhere), tree(home.home()));
    // A relative target folder must be refused with exit status 2.
    auto refused = sysbin::run(sysbin::cmd("ps").arg("relative"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 2);
}

TEST(FixtureHome, HelpersMakeWhatTheySay) {
    support::FixtureHome home;
    auto file = home.file("Library/Caches/a/b/blob", 5000, 'z');
    EXPECT_EQ(fs::file_size(file), 5000u);
    EXPECT_EQ(support::allocated(file) % 4096, 0u);
    auto link = home.hard_link("Library/Caches/second", "Library/Caches/a/b/blob");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    // Both names of the hard-linked file are counted, which gives twice one file's allocation.
    EXPECT_EQ(support::allocated_tree(home / "Library/Caches"), 2 * support::allocated(file));
    home.symlink("Library/Caches/a/up", "..");
    // The symlink to ".." must not be followed, so the total stays the same.
    EXPECT_EQ(support::allocated_tree(home / "Library/Caches"), 2 * support::allocated(file));

    home.age_days("Library/Caches/a", 91);
    struct stat st;
    ASSERT_EQ(lstat((home / "Library/Caches/a").c_str(), &st), 0);
    auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
    // A tolerance of 0.01 day allows about 14 minutes of drift between setting the age and reading
    // the clock.
    EXPECT_NEAR(std::chrono::duration<double>(age).count() / 86400.0, 91.0, 0.01);

    // A path that escapes the root throws, whether it starts with "..", is absolute, or climbs out
    // through ".." after descending.
    EXPECT_THROW(home.file("../outside", 1), std::runtime_error);
    EXPECT_THROW(home.file("/etc/x", 1), std::runtime_error);
    EXPECT_THROW(home.file("Library/../../x", 1), std::runtime_error);
}

}  // namespace
