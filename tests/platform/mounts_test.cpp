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
            std::string out;
            for (const auto& shown : platform::shown_elsewhere({home / "Documents", home / "Music"}))
                out += std::to_string(shown.folder) + (shown.whole ? " whole at " : " in part at ") + shown.at + ";";
            return out;
        });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, "0 in part at " + part + ";0 whole at " + whole + "/Documents;1 whole at " + whole + "/Music;");
}

}  // namespace
