// Entry of the window shell's suites: the same home guard as every other suite, and a
// process exit that skips the toolkit's and WebKit's global destructors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_home.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    support::install_home_guard();
    int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(support::run_root(), ignored);
    std::fflush(nullptr);
    _exit(status);
}
