// Test entry: every run gets a fresh temporary root, HOME and TMPDIR point inside it, and a
// listener aborts the run if any test leaves them pointing anywhere else.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    support::install_home_guard();
    int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(support::run_root(), ignored);
    return status;
}
