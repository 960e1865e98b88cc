#include "monitor/actions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "core/errors.h"
#include "monitor/samples.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

// The registry's purge, as one quoted word of the shell command.
std::string purge_word() { return "'" + sysbin::cmd("purge").program + "'"; }
std::string purge_script() { return "do shell script \"" + purge_word() + "\" with administrator privileges"; }

std::string file_backed(std::uint64_t pages) {
    return "Mach Virtual Memory Statistics: (page size of 16384 bytes)\nFile-backed pages:   " + std::to_string(pages) +
           ".\n";
}

class PurgeMemory : public testing::Test {
protected:
    support::TempHome home;
    FixtureTool osascript{"osascript"}, vm_stat{"vm_stat"};
};

TEST_F(PurgeMemory, AnswersHowMuchFileBackedMemoryDropped) {
    vm_stat.set_stdout(file_backed(188543), 1).set_stdout(file_backed(100000), 2);
    EXPECT_EQ(monitor::purge_memory(), (188543 - 100000) * samples::PAGE);
    // One fixed command in the script, nothing else on the command line.
    EXPECT_EQ(osascript.calls(), (Calls{{"-e", purge_script()}}));
    EXPECT_EQ(vm_stat.call_count(), 2u);
}

TEST_F(PurgeMemory, GrowthOrAMissingReadingAnswersZero) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {file_backed(100), file_backed(101)},
        {"Pages free: 5.\n", file_backed(1)},
        {file_backed(100), "Pages free: 5.\n"},
    };
    for (const auto& c : cases) {
        FixtureTool fresh("vm_stat");
        fresh.set_stdout(c.before, 1).set_stdout(c.after, 2);
        EXPECT_EQ(monitor::purge_memory(), 0u) << c.before << " / " << c.after;
    }
    support::redirect_to_missing("vm_stat");
    EXPECT_EQ(monitor::purge_memory(), 0u);
}

TEST_F(PurgeMemory, AnyPromptFailureIsACancellationAnsweredAtOnce) {
    vm_stat.set_stdout(file_backed(188543));
    const std::string user_canceled = "0:62: execution error: User canceled. (-128)\n";
    osascript.set_status(1, 1).set_stderr(user_canceled, 1);  // the user cancelled
    osascript.set_status(1, 2).set_stderr("0:62: execution error: purge failed (1)\n", 2);
    osascript.set_signal(SIGKILL, 3);
    osascript.set_status(255, 4);
    for (int call = 1; call <= 4; ++call) {
        EXPECT_EQ(monitor::purge_memory(), std::unexpected(std::string("Cancelled. Nothing was changed.")))
            << call;
    }
    // No second reading: nothing was waited for.
    EXPECT_EQ(vm_stat.call_count(), 4u);
}

TEST_F(PurgeMemory, AnOsascriptThatCannotStartAnswersTheSystemsError) {
    support::redirect_to_missing("osascript");
    EXPECT_EQ(monitor::purge_memory(), std::unexpected(errors::os_text(ENOENT)));
}

// On Linux the prompt goes through the osascript stand-in to polkit, which runs the purge
// stand-in as /bin/sh -c with its quoted path; here polkit refuses.
TEST(PurgeMemoryOnLinux, TheStandInHandsTheFixedCommandToPolkit) {
    support::TempHome home;
    std::string folder = home.root() + "/osascript-case";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QUVEL_OSASCRIPT_UNDER_TEST, folder + "/osascript");
    sysbin::testing::redirect("osascript", folder + "/osascript");
    FixtureTool pkexec("pkexec", folder, FixtureTool::Registry::leave);
    pkexec.set_status(127);
    FixtureTool vm_stat("vm_stat");
    vm_stat.set_stdout(file_backed(10));
    EXPECT_EQ(monitor::purge_memory(), std::unexpected(std::string("Cancelled. Nothing was changed.")));
    EXPECT_EQ(pkexec.calls(), (Calls{{"/bin/sh", "-c", purge_word()}}));
    EXPECT_EQ(sysbin::cmd("purge").program, std::string(QUVEL_STANDIN_DIR) + "/purge");
}

// What is refused before any process is looked at.
TEST(QuitApp, RefusesWhatItWillNotSignalBeforeLookingAtAnyProcess) {
    using monitor::ProcessIdentity;
    const std::string program = "/Applications/Notes.app/Contents/MacOS/Notes";
    struct Case {
        ProcessIdentity listed;
        std::string sentence;
    };
    const Case cases[] = {
        {{0, 1, program}, "That is not a process Quvel will signal."},
        {{1, 1, program}, "That is not a process Quvel will signal."},
        {{-5, 1, program}, "That is not a process Quvel will signal."},
        {{std::numeric_limits<std::int32_t>::min(), 1, program}, "That is not a process Quvel will signal."},
        {{4242, 1, ""}, "That is not a process Quvel will signal."},
        {{getpid(), 1, program}, "Quvel will not quit itself from here."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor::quit_app(c.listed), std::unexpected(c.sentence)) << c.listed.pid;
    }
    // An id no process has: gone, so nothing to quit.
    EXPECT_EQ(monitor::quit_app({std::numeric_limits<std::int32_t>::max(), 1, program}),
              std::unexpected(std::string("That app has already quit.")));
}

TEST(OpenActivityMonitor, StartsOpenAndNeverFails) {
    support::TempHome home;
    FixtureTool open("open");
    monitor::open_activity_monitor();
    ASSERT_TRUE(open.wait_for_calls(1));
    EXPECT_EQ(open.calls(), (Calls{{"-a", "Activity Monitor"}}));
    support::redirect_to_missing("open");
    monitor::open_activity_monitor();
}

}  // namespace
