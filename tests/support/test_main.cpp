// Test entry: every run gets a fresh temporary root, HOME and TMPDIR point inside it, and a
// listener aborts the run if any test leaves them pointing anywhere else. Tool redirections
// never outlive the test that made them.
#include <gtest/gtest.h>

#include <filesystem>

#include "clean/location.h"
#include "platform/name_case.h"
#include "platform/open_files.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace {

// Every test-only hook the program has, undone.
void reset_hooks() {
    sysbin::testing::reset();
    clean::testing::set_between({});
    platform::testing::set_names_ignore_case(std::nullopt);
}

class RegistryReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reset_hooks(); }
    void OnTestEnd(const testing::TestInfo&) override { reset_hooks(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::raise_open_file_limit();
    support::install_home_guard();
    testing::UnitTest::GetInstance()->listeners().Append(new RegistryReset);
    int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(support::run_root(), ignored);
    return status;
}
