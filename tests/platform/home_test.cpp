/*
 * Tests that home_folder uses HOME when it is set and not empty, and otherwise the user database's
 * entry for the real user id.
 */
#include "platform/home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_home.h"

namespace {

TEST(HomeFolder, ComesFromHomeWhenSet) {
    support::TempHome home;
    EXPECT_EQ(platform::home_folder(), home.home());
}

TEST(HomeFolder, FallsBackOnTheUserDatabaseWhenHomeIsEmptyOrUnset) {
    support::TempHome home;
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    std::string expected = entry->pw_dir;

    setenv("HOME", "", 1);
    auto from_empty = platform::home_folder();
    unsetenv("HOME");
    auto from_unset = platform::home_folder();
    // HOME is restored before the checks, so the rest of the test runs with it at the temporary
    // home again.
    setenv("HOME", home.home().c_str(), 1);

    EXPECT_EQ(from_empty, expected);
    EXPECT_EQ(from_unset, expected);
}

}  // namespace
