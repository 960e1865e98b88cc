/*
 * Tests has_full_disk_access, which probes folders under a temporary home in a fixed order and
 * lets the first probe that opens decide. It falls back to platform::access_when_unguarded only
 * when no probe path exists at all. Two more tests cover open_fda_settings, which starts the
 * `open` tool with the settings pane address, and the command table entries that reach both
 * functions.
 */
#include "scan/fda.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include "commands/dispatch.h"
#include "platform/privacy.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

using scan::fda::has_full_disk_access;

// Creates every folder along the path, ignoring mkdir errors for folders already there. For "/a/b"
// it makes "/a" then "/a/b". Starting the search at 2 skips the leading slash, and the last pass
// takes the whole path once find returns npos.
void make_folder(const std::string& path) {
    std::string partial;
    for (std::size_t end = 1; end != std::string::npos; ) {
        end = path.find('/', end + 1);
        partial = path.substr(0, end);
        mkdir(partial.c_str(), 0755);
    }
}

// Creates the parent folders, then an empty file at the path.
void make_file(const std::string& path) {
    make_folder(path.substr(0, path.rfind('/')));
    FILE* f = std::fopen(path.c_str(), "w");
    std::fclose(f);
}

TEST(FullDiskAccess, TheFirstProbeThatOpensDecides) {
    struct Case {
        const char* name;
        std::vector<std::string> folders, files;
        bool expected;
    };
    // The cases show the order Safari, the privacy database's folder, Mail, Cookies. A probe path
    // holding a file is passed over, but when only files are present the answer is false, not the
    // platform's.
    const Case cases[] = {
        {"Safari readable", {"Library/Safari"}, {}, true},
        {"Safari missing, privacy database's folder readable", {"Library/Application Support/com.apple.TCC"}, {}, true},
        {"only Mail", {"Library/Mail"}, {}, true},
        {"Safari is a file, Cookies readable", {"Library/Cookies"}, {"Library/Safari"}, true},
        {"present but none is a folder", {}, {"Library/Safari", "Library/Mail"}, false},
    };
    for (const auto& c : cases) {
        support::TempHome home;
        for (const auto& f : c.folders) make_folder(home / f);
        for (const auto& f : c.files) make_file(home / f);
        EXPECT_EQ(has_full_disk_access(), c.expected) << c.name;
    }
}

TEST(FullDiskAccess, WithoutAnyProbeFolderThePlatformAnswers) {
    support::TempHome home;
    make_folder(home / "Library/Caches");
    // The home has only Library/Caches, which is not a probe, so the result must equal the
    // platform's answer.
    EXPECT_EQ(has_full_disk_access(), platform::access_when_unguarded());
    EXPECT_TRUE(platform::access_when_unguarded());  // Linux has no guard to ask about
}

TEST(FullDiskAccess, ARefusedProbeAnswersFalseWithoutTryingTheRest) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the child must drop to a user the folder refuses";
    support::TempHome home;
    make_folder(home / "Library/Safari");
    make_folder(home / "Library/Application Support/com.apple.TCC");  // would answer true if tried
    // Safari is refused to the child's user while the later TCC folder is opened to it. False
    // therefore shows that the first refusal ends the search.
    ASSERT_EQ(chmod((home / "Library/Safari").c_str(), 0700), 0);
    support::open_path_to_others(home / "Library/Application Support/com.apple.TCC");
    std::string answer = support::in_child([] { return has_full_disk_access() ? "true" : "false"; }, true);
    EXPECT_EQ(answer, "false");
    // Refused later in the order: the earlier readable folder already decided.
    ASSERT_EQ(chmod((home / "Library/Safari").c_str(), 0755), 0);
    ASSERT_EQ(chmod((home / "Library/Application Support/com.apple.TCC").c_str(), 0700), 0);
    EXPECT_EQ(support::in_child([] { return has_full_disk_access() ? "true" : "false"; }, true), "true");
}

TEST(FullDiskAccess, OpeningTheSettingsStartsOpenWithThePaneAddress) {
    support::TempHome home;
    support::FixtureTool open("open");
    // Even though `open` exits with status 1, open_fda_settings reports nothing; the test waits
    // for the call to arrive before checking its arguments.
    open.set_status(1);
    scan::fda::open_fda_settings();
    ASSERT_TRUE(open.wait_for_calls(1));
    EXPECT_THAT(open.calls(), testing::ElementsAre(testing::ElementsAre(
                                  "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")));

    // With `open` impossible to start, the call must still return without failing the test.
    support::redirect_to_missing("open");
    scan::fda::open_fda_settings();  // a tool that cannot start is ignored
}

TEST(FullDiskAccess, CommandsAnswerThroughTheTable) {
    support::TempHome home;
    support::FixtureTool open("open");
    support::FakeApp app;
    // Dispatches a command with empty arguments and returns its outcome. The callback has to run
    // before dispatch returns, or `answered` is still false.
    auto call = [&](std::string_view name) {
        commands::Outcome outcome;
        bool answered = false;
        EXPECT_TRUE(commands::dispatch(commands::table(), app, name, Json::object(), [&](commands::Outcome o) {
            answered = true;
            outcome = std::move(o);
        }));
        EXPECT_TRUE(answered);
        return outcome;
    };
    // A readable Mail folder is enough for has_full_disk_access to answer true through the table.
    make_folder(home / "Library/Mail");
    EXPECT_EQ(call("has_full_disk_access"), Json(true));
    EXPECT_EQ(call("open_fda_settings"), Json(nullptr));
    EXPECT_TRUE(open.wait_for_calls(1));
}

}  // namespace
