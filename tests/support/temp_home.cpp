/*
 * Keeps every test's HOME and TMPDIR inside one scratch root per run. install_home_guard makes
 * that root below a parent named by an environment variable, or below /tmp, and points both
 * variables into it. It then appends a listener that aborts the run when either variable points
 * outside the root as a test starts or ends. TempHome makes a case folder below the root for each
 * test and, when destroyed, puts back the values it found and removes the folder.
 */
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace support {
namespace {

// mkdtemp fills in the six X's in place, so the pattern string becomes the created folder's name;
// a failure aborts the run, since no test can proceed without its folder.
std::string make_temp_folder(const std::string& parent, const char* stem) {
    std::string pattern = parent + "/" + stem + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// The path must lie strictly below the root: with root /tmp/q-ab, the path /tmp/q-ab itself and
// /tmp/q-abc/home are both rejected by the length and '/' checks.
bool inside_run_root(const char* value) {
    if (!value) return false;
    std::string_view path(value);
    // The root is stored before the listener is appended, so the listener never compares against
    // an empty root.
    const std::string& root = run_root();
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

void check_environment(const char* when) {
    if (inside_run_root(std::getenv("HOME")) && inside_run_root(std::getenv("TMPDIR"))) return;
    std::fprintf(stderr, "test harness: HOME or TMPDIR points outside %s %s; aborting\n", run_root().c_str(), when);
    std::abort();
}

class HomeGuard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { check_environment("before a test"); }
    void OnTestEnd(const testing::TestInfo&) override { check_environment("after a test"); }
};

std::string& root_storage() {
    static std::string root;
    return root;
}

}  // namespace

const std::string& run_root() { return root_storage(); }

void install_home_guard() {
    const char* base = std::getenv("QUVEL_TEST_ROOT");  // the build's own scratch folder when set
    std::string parent = base && *base ? base : "/tmp";
    std::filesystem::create_directories(parent);
    root_storage() = make_temp_folder(parent, "quvel-tests-");
    std::string home = root_storage() + "/home", tmp = root_storage() + "/tmp";
    mkdir(home.c_str(), 0755);
    mkdir(tmp.c_str(), 0755);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new HomeGuard);
}

TempHome::TempHome() {
    previous_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    previous_tmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    root_ = make_temp_folder(run_root(), "case-");
    home_ = root_ + "/home";
    tmp_ = root_ + "/tmp";
    mkdir(home_.c_str(), 0755);
    mkdir(tmp_.c_str(), 0755);
    setenv("HOME", home_.c_str(), 1);
    setenv("TMPDIR", tmp_.c_str(), 1);
}

// Restores the values saved by the constructor before removing the folder; a variable that was
// unset was saved as "" and comes back set but empty.
TempHome::~TempHome() {
    setenv("HOME", previous_home_.c_str(), 1);
    setenv("TMPDIR", previous_tmp_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// Joins with a single '/' without checking relative, so a leading slash gives a double slash.
std::string TempHome::operator/(std::string_view relative) const {
    return home_ + "/" + std::string(relative);
}

}  // namespace support
