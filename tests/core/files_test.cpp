#include "core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "support/temp_home.h"

namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(Fd, CloseAnswersWhatTheSystemSaidAndLeavesNothingOpen) {
    support::TempHome home;
    const std::string path = home / "written";
    files::Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    const int number = file.get();
    ASSERT_TRUE(files::write_all(file.get(), "settings"));
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.valid());
    EXPECT_FALSE(is_open(number));
    EXPECT_TRUE(file.close());  // nothing left to close
    EXPECT_EQ(files::read_regular(path), "settings");

    // A number that was never open: the system's refusal comes back, with errno saying why.
    files::Fd stale(INT_MAX);
    errno = 0;
    EXPECT_FALSE(stale.close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(stale.valid());
}

}  // namespace
