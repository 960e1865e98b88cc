/*
 * Tests of emptying the Trash by age: empty_older_than takes the tiers, a day count and a clock
 * callable, removes each top-level Trash entry whose status-change time lies strictly before the
 * clock's now minus that many days, and returns the bytes it freed. Pinning the clock with at()
 * lets each case place the cutoff exactly against an entry's change time. Every entry that goes
 * leaves one FREE line in the history, which the tests read back through clean::log::read_history.
 * run_if_enabled draws its switch from the saved settings rather than from arguments. A Trash that
 * is a link, that is missing, or whose listing fails empties nothing and writes no history.
 */
#include "clean/auto_empty.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "clean/log.h"
#include "settings.h"
#include "support/child.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"

namespace {

using namespace std::chrono_literals;
using clean::auto_empty::empty_older_than;
using safety::tiers::Tiers;
using support::bytes_of;
using support::present;
using Time = std::chrono::system_clock::time_point;

// One day in seconds; every cutoff below is a whole number of these added to an entry's change
// time.
constexpr auto DAY = 86'400s;

// Keeps only the whole seconds of the status-change time, dropping tv_nsec, so `changed` falls on
// a second boundary at or before the real change.
Time changed_at(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return Time(std::chrono::seconds(status.st_ctim.tv_sec));
}

// A clock that returns the same instant on every call, so a whole run sees one fixed "now".
clean::auto_empty::Clock at(Time when) {
    return [when] { return when; };
}

// Flattens each history entry, time stamp included, into pipe-joined text so a whole line can be
// matched exactly.
std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history())
        out.push_back(fmt::format("{}|{}|{}|{}|{}|{}", e.ts_ms, e.op, e.name, e.path, e.bytes, e.detail));
    return out;
}

TEST(AutoEmpty, RemovesOnlyWhatChangedStrictlyBeforeTheCutoff) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    const std::string edge = home.file(".Trash/edge.zip", 8'000);
    const Time changed = changed_at(edge);
    const std::uint64_t size = support::allocated(edge);

    // 29 days on, and the cutoff's own second (to its last nanosecond): it stays.
    EXPECT_EQ(empty_older_than(tiers, 30, at(changed + 29 * DAY)), 0u);
    // now = changed + 30 days + 0.999999999 s puts the cutoff just short of the next second after
    // `changed`, yet the entry stays; the cleaner therefore compares at whole-second grain, and an
    // entry in the cutoff's own second is not strictly before it.
    EXPECT_EQ(empty_older_than(tiers, 30, at(changed + 30 * DAY + 999'999'999ns)), 0u);
    EXPECT_TRUE(present(edge));
    // Nothing removed means nothing logged.
    EXPECT_TRUE(history().empty());

    // One second later it is due.
    const Time now = changed + 30 * DAY + 1s;
    // One second past that boundary the entry is due, and the return is its allocated size on
    // disk, not the 8'000 bytes written.
    EXPECT_EQ(empty_older_than(tiers, 30, at(now)), size);
    EXPECT_FALSE(present(edge));
    // The history stamp is the injected clock's now in milliseconds, not the real time of the run.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    EXPECT_THAT(history(), testing::ElementsAre(fmt::format("{}|FREE|edge.zip|{}|{}|auto-empty after 30 days", ms, edge, size)));
}

TEST(AutoEmpty, FoldersHiddenEntriesAndLinksGoWhole) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.file(".Trash/Old Folder/a", 5'000);
    home.file(".Trash/Old Folder/deep/b", 7'000);
    home.file(".Trash/.DS_Store", 100);
    home.text("Music/kept/song", "song");
    home.symlink(".Trash/link", h + "/Music/kept");
    // A link's own blocks are what the file system gives it: none for a short target on most,
    // one for a long target.
    const std::string far = home.folder("Music/" + std::string(200, 'k'));
    home.symlink(".Trash/long link", far);
    // allocated_tree sums the whole folder, so the single history line for Old Folder carries the
    // size of everything inside it.
    const std::uint64_t folder = support::allocated_tree(h + "/.Trash/Old Folder");
    const std::uint64_t ds = support::allocated(h + "/.Trash/.DS_Store");
    const std::uint64_t links = support::allocated(h + "/.Trash/link") + support::allocated(h + "/.Trash/long link");

    // With a 1-day limit and a clock two days ahead, the cutoff sits a day in the future, so every
    // entry made now is due.
    auto removed = empty_older_than(tiers, 1, at(std::chrono::system_clock::now() + 2 * DAY));
    // Links are counted by their own blocks, and neither target is followed, as the next two
    // checks show.
    EXPECT_EQ(removed, folder + ds + links);
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
    EXPECT_EQ(bytes_of(h + "/Music/kept/song"), "song");
    EXPECT_TRUE(std::filesystem::is_directory(far));
    auto entries = clean::log::read_history();
    // Four top-level entries give four lines; files nested in Old Folder get no lines of their
    // own.
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.op, "FREE");
        // The detail reads "days" even for a single day.
        EXPECT_EQ(e.detail, "auto-empty after 1 days");
        if (e.name == "Old Folder") {
            EXPECT_EQ(e.bytes, folder);
        }
    }
}

TEST(AutoEmpty, NothingHappensWhenOffFarBackMissingOrLinked) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.text(".Trash/old", "old");
    // Ten years ahead, so age is never why anything stays in this test.
    const auto later = at(std::chrono::system_clock::now() + 3650 * DAY);

    // Off in the settings (the default), and a cutoff before 1970.
    EXPECT_EQ(clean::auto_empty::run_if_enabled(), 0u);
    // A day count of 0 empties nothing despite the clock ten years on; 4'294'967'295 days reaches
    // back before 1970, where no entry's change time can lie, so that empties nothing too.
    EXPECT_EQ(empty_older_than(tiers, 0, later), 0u);
    EXPECT_EQ(empty_older_than(tiers, 4'294'967'295u, later), 0u);
    EXPECT_EQ(bytes_of(h + "/.Trash/old"), "old");

    // On, but nothing is old enough yet.
    settings::save(settings::Settings{"immediate", 30, {}, true, {}});
    // run_if_enabled uses no injected clock, so a file made moments ago is not yet old enough
    // under the saved setting.
    EXPECT_EQ(clean::auto_empty::run_if_enabled(), 0u);
    EXPECT_EQ(bytes_of(h + "/.Trash/old"), "old");

    // A Trash that is a link to a folder is never emptied.
    std::filesystem::rename(h + "/.Trash", h + "/Elsewhere");
    home.symlink(".Trash", h + "/Elsewhere");
    EXPECT_EQ(empty_older_than(tiers, 1, later), 0u);
    EXPECT_EQ(bytes_of(h + "/Elsewhere/old"), "old");
    std::filesystem::remove(h + "/.Trash");
    // With no .Trash at all the result is still 0, and no call in this test has written history.
    EXPECT_EQ(empty_older_than(tiers, 1, later), 0u);
    EXPECT_TRUE(clean::log::read_history().empty());
}

TEST(AutoEmpty, AnEntryTheUserMayNotRemoveStaysUnheardOf) {
    if (geteuid() != 0) GTEST_SKIP() << "an entry the user may not remove needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/sealed/inside", "sealed");
    home.text(".Trash/own", "own");
    settings::data_folder();
    using support::NOBODY;
    // The error_code form stops the walk quietly at the first failure instead of throwing.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(h, error), end; !error && it != end; it.increment(error))
        lchown(it->path().c_str(), NOBODY, NOBODY);
    lchown(h.c_str(), NOBODY, NOBODY);
    // sealed and its file go back to root while the rest of the home belongs to NOBODY, so a
    // caller running as another user cannot empty sealed.
    lchown((h + "/.Trash/sealed").c_str(), 0, 0);
    lchown((h + "/.Trash/sealed/inside").c_str(), 0, 0);
    support::open_path_to_others(h + "/.Trash/sealed");
    const std::uint64_t own = support::allocated(h + "/.Trash/own");

    // Tiers is built inside the child so it is made under the child's identity.
    std::string answer = support::in_child(
        [&] {
            Tiers tiers(h, {}, {});
            return std::to_string(empty_older_than(tiers, 1, at(std::chrono::system_clock::now() + 2 * DAY)));
        },
        true);
    // Only own's blocks are counted; sealed, which could not be removed, adds no bytes and gets no
    // history line.
    EXPECT_EQ(answer, std::to_string(own));
    EXPECT_FALSE(present(h + "/.Trash/own"));
    EXPECT_EQ(bytes_of(h + "/.Trash/sealed/inside"), "sealed");
    auto entries = clean::log::read_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "own");
}

// A Trash whose listing breaks off is a Trash that cannot be listed: nothing is emptied.
TEST(AutoEmpty, ATrashListingThatBreaksOffEmptiesNothing) {
    support::FixtureHome home;
    const std::string h = home.home();
    // Six entries give the listing something to break off partway through.
    for (int i = 0; i < 6; ++i) home.text(".Trash/old" + std::to_string(i), "old");
    // The total before is compared with the total after to prove that no entry was removed, not
    // even those read before the break.
    const auto before = support::tree_bytes(h + "/.Trash");
    {
        // BrokenListings acts only while in scope, so the listing fails with EIO during this one
        // call and the checks after it read the tree normally.
        support::BrokenListings broken(2, EIO);
        EXPECT_EQ(empty_older_than(Tiers(h, {}, {}), 1, at(std::chrono::system_clock::now() + 3 * DAY)), 0u);
    }
    EXPECT_EQ(support::tree_bytes(h + "/.Trash"), before);
    EXPECT_TRUE(history().empty());
}

}  // namespace
