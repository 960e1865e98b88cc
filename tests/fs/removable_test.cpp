// What a user's own removal of a tree would take, told apart from what it would leave: the
// rule for one entry in one folder, and the measuring walks (the pool's and one thread's) that
// count the bytes that stay as the removal would meet them.
#include "fs/removable.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fs/util.h"
#include "support/child.h"
#include "support/fixture_home.h"
#include "support/immutable.h"

namespace {

using fs::removable::Fate;
using fs::util::Threads;

constexpr uid_t ANN = 501;
using support::NOBODY;
constexpr gid_t STAFF = 20;

platform::EntryStatus status(uid_t owner, gid_t group, mode_t mode, bool locked = false) {
    platform::EntryStatus out;
    out.st.st_uid = owner;
    out.st.st_gid = group;
    out.st.st_mode = mode;
    out.locked = locked;
    return out;
}
platform::EntryStatus folder(uid_t owner, gid_t group, mode_t mode, bool locked = false) {
    return status(owner, group, S_IFDIR | mode, locked);
}
platform::EntryStatus file(uid_t owner, bool locked = false) { return status(owner, owner, S_IFREG | 0644, locked); }

TEST(Removable, AnEntryGoesWhereItsFolderLetsTheUserRemoveIt) {
    const fs::removable::User ann{ANN, {STAFF}};
    const fs::removable::User root{0, {0}};
    const struct {
        const char* what;
        const fs::removable::User& user;
        platform::EntryStatus folder, entry;
        Fate fate;
    } cases[] = {
        {"own folder, own file", ann, folder(ANN, STAFF, 0755), file(ANN), Fate::goes},
        {"someone else's file in the user's folder", ann, folder(ANN, STAFF, 0755), file(0), Fate::goes},
        {"own folder the user may not write", ann, folder(ANN, STAFF, 0555), file(ANN), Fate::locked},
        {"own folder the user may not search", ann, folder(ANN, STAFF, 0655), file(ANN), Fate::locked},
        {"own file in root's folder", ann, folder(0, 0, 0755), file(ANN), Fate::foreign},
        {"root's folder the group may write", ann, folder(0, STAFF, 0775), file(0), Fate::goes},
        {"root's folder only others may write", ann, folder(0, STAFF, 0757), file(0), Fate::foreign},
        {"root's folder everyone may write", ann, folder(0, 0, 0777), file(0), Fate::goes},
        {"root's file in a sticky folder", ann, folder(0, 0, 01777), file(0), Fate::foreign},
        {"own file in a sticky folder", ann, folder(0, 0, 01777), file(ANN), Fate::goes},
        {"root's file in the user's sticky folder", ann, folder(ANN, STAFF, 01755), file(0), Fate::goes},
        {"a locked folder", ann, folder(ANN, STAFF, 0755, true), file(ANN), Fate::locked},
        {"a locked own file", ann, folder(ANN, STAFF, 0755), file(ANN, true), Fate::locked},
        {"someone else's locked file", ann, folder(ANN, STAFF, 0755), file(NOBODY, true), Fate::foreign},
        {"root in a folder nobody may write", root, folder(NOBODY, NOBODY, 01555), file(NOBODY), Fate::goes},
        {"root and a locked file", root, folder(0, 0, 0755), file(0, true), Fate::locked},
        {"root and another user's locked folder", root, folder(NOBODY, NOBODY, 0755, true), file(0), Fate::foreign},
    };
    for (const auto& c : cases) {
        const auto rights = fs::removable::rights_in(c.user, c.folder);
        EXPECT_EQ(fs::removable::fate_of(c.user, rights, c.entry), c.fate) << c.what;
    }
}

// What a measurement finds stays, written as one line: bytes, foreign bytes, locked bytes,
// foreign and locked entries, the lowest other owner.
std::string told(const fs::removable::Measured& m) {
    return fmt::format("{} {} {} {} {} {}", m.bytes, m.stays.foreign_bytes, m.stays.locked_bytes, m.stays.foreign,
                       m.stays.locked, m.stays.owner ? std::to_string(*m.stays.owner) : "-");
}


// A cache of the user's, holding root's folder (as `sudo` leaves one) and a folder of its own
// the user made read-only, measured by the user: every byte counted, root's staying as another
// user's, the read-only folder's as locked; a file lies in its folder's hands.
TEST(Removable, AMeasurementCountsWhatStaysAsTheUserMeetsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    support::FixtureHome home;
    const std::string cache = home.folder("Library/Caches/com.partial.cache");
    home.file("Library/Caches/com.partial.cache/own/a", 9'000);
    home.file("Library/Caches/com.partial.cache/b", 3'000);
    home.file("Library/Caches/com.partial.cache/rootdir/deep/r", 20'000);
    home.symlink("Library/Caches/com.partial.cache/rootdir/link", "deep/r");
    home.file("Library/Caches/com.partial.cache/ro/f", 7'000);
    home.file("Library/Caches/loose.db", 4'000);
    const std::uint64_t all = support::allocated_tree(cache);
    const std::uint64_t theirs = support::allocated(cache + "/rootdir/deep/r");
    const std::uint64_t read_only = support::allocated(cache + "/ro/f");
    support::hand_over(home.home(), NOBODY);
    support::hand_over(cache + "/rootdir", 0);
    ASSERT_EQ(chmod((cache + "/ro").c_str(), 0555), 0);
    support::open_path_to_others(cache);
    const std::string caches = home / "Library/Caches";

    for (Threads threads : {Threads::pool, Threads::one}) {
        const std::string seen = support::in_child(
            [&] {
                return told(fs::util::measure_of(cache, threads)) + "|" +
                       told(fs::util::measure_of(caches + "/loose.db", threads)) + "|" +
                       told(fs::util::measure_of(cache + "/rootdir/deep/r", threads)) + "|" +
                       std::to_string(fs::util::size_of(cache, threads));
            },
            true);
        // root's file and its link stay as another user's, the read-only folder's file as locked.
        EXPECT_EQ(seen, fmt::format("{} {} {} 2 1 0|{} 0 0 0 0 -|{} {} 0 1 0 0|{}", all, theirs, read_only,
                                    support::allocated(caches + "/loose.db"), theirs, theirs, all))
            << (threads == Threads::pool ? "pool" : "one thread");
    }
}

// A locked file stays whoever measures, root too: the walk reads the lock with the status.
TEST(Removable, ALockedFileStaysForRootToo) {
    support::FixtureHome home;
    const std::string cache = home.folder("Library/Caches/com.locked");
    home.file("Library/Caches/com.locked/free", 5'000);
    const std::string stuck = home.file("Library/Caches/com.locked/sub/stuck", 6'000);
    support::Immutable lock(stuck);
    if (!lock.set()) GTEST_SKIP() << "this file system or this process cannot make a file immutable";
    const std::uint64_t all = support::allocated_tree(cache);
    for (Threads threads : {Threads::pool, Threads::one}) {
        EXPECT_EQ(told(fs::util::measure_of(cache, threads)),
                  fmt::format("{} 0 {} 0 1 -", all, support::allocated(stuck)));
    }
}

}  // namespace
