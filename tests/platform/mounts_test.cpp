// The mount table and the opening that never crosses into another file system, on bind
// mounts made in a private namespace: the same device number as the folder around them.
#include "platform/mounts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/fixture_home.h"
#include "support/mount_namespace.h"

namespace {

// What `shown_elsewhere` answers for `folders` with the mount table as it is now.
std::string shown_elsewhere(const std::vector<std::string>& folders, platform::Inner inner = platform::Inner::part_of_it) {
    auto table = platform::read_mount_table();
    if (!table) return "the table could not be read";
    std::string out;
    for (const auto& shown : platform::shown_elsewhere(*table, folders, inner))
        out += std::to_string(shown.folder) + (shown.whole ? " whole at " : " in part at ") + shown.at + ";";
    return out;
}

TEST(Mounts, TheTableNamesEveryMountAtOrBelowAFolderByItsExactBytes) {
    support::FixtureHome home;
    const std::string disk = home.root() + "/disk";
    std::filesystem::create_directory(disk);
    // Mountinfo writes spaces, tabs, newlines and backslashes as octal escapes.
    const std::string odd = home.folder("Library/Caches/odd \t\n\\ name \xff");
    const std::string plain = home.folder("Library/Caches/plain/deeper");
    const std::string beside = home.folder("Library/Logs/beside");

    auto ran = support::with_bind_mounts({{disk, odd}, {disk, plain}, {disk, beside}}, [&] {
        auto below = platform::mounts_at_or_below(home / "Library/Caches");
        auto itself = platform::mounts_at_or_below(odd);
        auto none = platform::mounts_at_or_below(home / "Library/Caches/plain/deep");
        if (!below || !itself || !none) return std::string("the table could not be read");
        std::string out;
        for (const auto& mount : *below) out += "[" + mount + "]";
        return out + " " + std::to_string(itself->size()) + " " + std::to_string(none->size());
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, "[" + odd + "][" + plain + "] 1 0");
}

TEST(Mounts, AFolderWhereAnotherFileSystemIsMountedIsNeverOpened) {
    support::FixtureHome home;
    const std::string disk = home.root() + "/disk";
    std::filesystem::create_directory(disk);
    home.folder("Library/Caches/app/disk");
    home.folder("Library/Caches/app/own");

    auto ran = support::with_bind_mounts({{disk, home / "Library/Caches/app/disk"}}, [&] {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int app = open((home / "Library/Caches/app").c_str(), flags);
        const platform::FileSystem within = platform::file_system_of(app);
        int own = platform::open_within(app, "own", flags, within);
        int mounted = platform::open_within(app, "disk", flags, within);
        const int error = errno;
        struct stat outer {}, inner {};
        stat((home / "Library/Caches/app").c_str(), &outer);
        stat((home / "Library/Caches/app/disk").c_str(), &inner);
        std::string out = std::string(own >= 0 ? "own opened" : "own refused") + ", " +
                          (mounted < 0 && error == EXDEV ? "disk refused" : "disk opened") + ", " +
                          (outer.st_dev == inner.st_dev ? "one device" : "two devices");
        if (own >= 0) close(own);
        if (mounted >= 0) close(mounted);
        close(app);
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, "own opened, disk refused, one device");
}

// Where else a folder shows: whole where a mount's root holds it, in part at each mount point
// whose root lies inside it, unless another mount covers that point since; an unrelated mount
// shows nothing of it.
TEST(Mounts, AFolderShowsWholeOrInPartWhereverAMountOfItsDiskShowsIt) {
    support::FixtureHome home;
    home.folder("Documents/Projects/app");
    home.folder("Documents/Other");
    const std::string disk = home.root() + "/disk";
    std::filesystem::create_directory(disk);
    const std::string part = home.folder("Library/Caches");
    const std::string whole = home.folder("Mirror");
    const std::string covered = home.folder("Downloads/covered");
    const std::string unrelated = home.folder("Downloads/unrelated");

    auto ran = support::with_bind_mounts(
        {{home / "Documents/Projects", part}, {home.home(), whole}, {home / "Documents/Other", covered}, {disk, covered},
         {disk, unrelated}},
        [&] {
            return shown_elsewhere({home / "Documents", home / "Music"});
        });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, "0 in part at " + part + ";0 whole at " + whole + "/Documents;1 whole at " + whole + "/Music;");
}

// A disk mounted inside a folder is part of it: wherever another mount of that disk shows it,
// whole or a folder of it, that mount point lies inside the folder, and so does what a disk
// mounted inside such a view shows elsewhere. A folder lies on the mount seen at it: where a
// later mount over a folder above covers a deeper one, the covered one holds nothing.
TEST(Mounts, EveryDiskMountedInsideAFolderShowsWhereverItsDiskShows) {
    support::FixtureHome home;
    const std::string drive = home.root() + "/drive", second = home.root() + "/second", work = home.root() + "/work";
    for (const std::string& folder : {drive + "/Projects/app", drive + "/Old", second + "/inner", work + "/Disk/Clients"})
        std::filesystem::create_directories(folder);
    const std::string ext = home.folder("Documents/Ext");
    const std::string caches = home.folder("Library/Caches"), state = home.folder("Library/Saved Application State");
    const std::string trashed = home.folder(".Trash/Old"), whole = home.folder("Downloads/drive");
    const std::string far = home.folder("Downloads/far"), view = home.folder("Downloads/clients");
    const std::string decoy = home.folder("Downloads/decoy");
    home.folder("Work/Disk");

    auto ran = support::with_bind_mounts(
        {{drive, ext, true},
         {ext + "/Projects", caches},
         {ext + "/Projects", state},
         {ext + "/Old", trashed},
         {ext, whole},
         // A second disk mounted inside a view, and shown again elsewhere.
         {second, caches + "/app", true},
         {caches + "/app/inner", far},
         // The holder by its text, then covered by a later disk over the folder above.
         {drive, home / "Work/Disk", true},
         {home / "Work/Disk/Old", decoy},
         {work, home / "Work", true},
         {home / "Work/Disk/Clients", view}},
        [&] { return shown_elsewhere({home / "Documents", home / "Work/Disk/Clients", home / "Music"}); });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, "0 in part at " + caches + ";0 in part at " + state + ";0 in part at " + trashed + ";0 in part at " +
                        whole + ";0 in part at " + far + ";1 whole at " + view + ";");
}

// Kept apart, a disk mounted inside a folder is no part of it: only the folder's own disk shows
// it elsewhere, whole or in part.
TEST(Mounts, KeptApartADiskMountedInsideAFolderShowsNothingOfIt) {
    support::FixtureHome home;
    const std::string disk = home.root() + "/disk";
    std::filesystem::create_directory(disk);
    const std::string trash = home.folder(".Trash"), inner = home.folder(".Trash/old/disk");
    home.folder(".Trash/kept");
    const std::string caches = home.folder("Library/Caches"), logs = home.folder("Library/Logs");
    const std::string seen = home.folder("Downloads/trash");

    auto ran = support::with_bind_mounts({{disk, inner}, {disk, logs}, {trash + "/kept", caches}, {trash, seen}}, [&] {
        return shown_elsewhere({trash}, platform::Inner::apart) + "|" + shown_elsewhere({trash});
    });
    if (!ran) GTEST_SKIP() << ran.error();
    const std::string own = "0 in part at " + caches + ";0 whole at " + seen + ";";
    EXPECT_EQ(ran->substr(0, ran->find('|')), own);
    // With the disk inside taken as part of it, that disk shows wherever it is mounted.
    EXPECT_NE(ran->find(logs), std::string::npos) << *ran;
}

}  // namespace
