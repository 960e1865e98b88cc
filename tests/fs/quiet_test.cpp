#include "fs/quiet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/files.h"
#include "support/fixture_home.h"

namespace {

// Reads the whole file through the quiet opener; nothing when it cannot be opened.
std::optional<std::string> read_quietly(const std::string& path) {
    auto file = fs::quiet::open_for_reading_quietly(AT_FDCWD, path, O_NOFOLLOW);
    if (!file) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(file->get(), buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

struct FlagBack {
    ~FlagBack() { fs::quiet::testing::set_no_atime_flag(true); }
};

// With O_NOATIME, and without it as on macOS (the time is put back on closing); for the
// caller's own file and, run as root, another owner's.
TEST(QuietRead, LeavesTheAccessTimeAsItWas) {
    support::FixtureHome home;
    if (!support::reads_update_access_times(home.home())) GTEST_SKIP() << "reads never move access times on this mount";
    FlagBack restore;
    struct Case {
        bool no_atime, other_owner;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        if (c.other_owner && geteuid() != 0) continue;  // only root can give a file away
        SCOPED_TRACE(std::string(c.no_atime ? "O_NOATIME" : "put back") + (c.other_owner ? ", nobody's" : ", own"));
        const auto path = home.text("Downloads/report.pdf", "the report");
        ASSERT_TRUE(support::set_old_times(path, 1'000'000'000));
        if (c.other_owner) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        fs::quiet::testing::set_no_atime_flag(c.no_atime);

        EXPECT_EQ(read_quietly(path), "the report");
        const timespec atime = support::access_time(path);
        EXPECT_EQ(atime.tv_sec, 1'000'000'000);
        EXPECT_EQ(atime.tv_nsec, 0);
        struct stat status {};
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, 1'000'000'000);
    }
}

TEST(QuietRead, AnswersTheSystemsReason) {
    support::FixtureHome home;
    home.symlink("Downloads/link", home / "Downloads");
    EXPECT_EQ(fs::quiet::open_for_reading_quietly(AT_FDCWD, home / "Downloads/none").error(), ENOENT);
    EXPECT_EQ(fs::quiet::open_for_reading_quietly(AT_FDCWD, home / "Downloads/link", O_NOFOLLOW).error(), ELOOP);
    EXPECT_EQ(fs::quiet::open_for_reading_quietly(AT_FDCWD, std::string("a\0b", 3)).error(), EINVAL);
}

}  // namespace
