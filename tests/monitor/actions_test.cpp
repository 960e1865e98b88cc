#include "monitor/actions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "core/errors.h"
#include "monitor/samples.h"
#include "platform/purge.h"
#include "scripts.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

// This system's fixed command, as the script hands it to the prompt.
std::string purge_line() { return std::string(platform::purge_command().line); }
std::string purge_script() { return "do shell script \"" + purge_line() + "\" with administrator privileges"; }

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

// On Linux the prompt goes through the osascript stand-in to polkit, whose logging stand-in
// records what root would run: the fixed command through /bin/sh -c, naming system programs
// only, nothing of the build folder.
class PurgeMemoryOnLinux : public testing::Test {
protected:
    PurgeMemoryOnLinux() {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(QUVEL_OSASCRIPT_UNDER_TEST, folder + "/osascript");
        sysbin::testing::redirect("osascript", folder + "/osascript");
        vm_stat.set_stdout(file_backed(10));
    }

    support::TempHome home;
    std::string folder = home.root() + "/osascript-case";
    FixtureTool pkexec{"pkexec", folder, FixtureTool::Registry::leave};
    FixtureTool vm_stat{"vm_stat"};
};

TEST_F(PurgeMemoryOnLinux, RootRunsAFixedCommandOfSystemProgramsOnly) {
    pkexec.set_status(127);  // polkit refuses
    EXPECT_EQ(monitor::purge_memory(), std::unexpected(std::string("Cancelled. Nothing was changed.")));
    EXPECT_EQ(pkexec.calls(), (Calls{{"/bin/sh", "-c", "/bin/sync && echo 3 > /proc/sys/vm/drop_caches"}}));
    const auto command = platform::purge_command();
    EXPECT_EQ(command.programs.front(), "/bin/sh");
    for (std::string_view program : command.programs) EXPECT_TRUE(sysbin::root_may_run(program).has_value()) << program;
    EXPECT_TRUE(command.line.starts_with(command.programs[1]));
    EXPECT_EQ(command.line.find(QUVEL_SOURCE_DIR), std::string_view::npos);
    EXPECT_EQ(command.line.find(QUVEL_STANDIN_DIR), std::string_view::npos);
}

// A program of the command that someone other than root could have replaced or changed: the
// answer is why, and nothing reaches the prompt.
TEST_F(PurgeMemoryOnLinux, AProgramOthersCouldChangeIsNeverRunAsRoot) {
    const std::string replaced = home / "standin/purge";
    std::filesystem::create_directories(home / "standin");
    std::filesystem::copy_file("/bin/true", replaced);
    const std::string writable = home / "standin/sync";
    std::filesystem::copy_file("/bin/sync", writable);
    ASSERT_EQ(::chmod(writable.c_str(), 0777), 0);
    const std::string shell_link = home / "sh";
    std::filesystem::create_symlink("/bin/sh", shell_link);
    struct Case {
        std::vector<std::string_view> programs;
        std::string refused;  // the program the answer names
    };
    const Case cases[] = {
        {{"/bin/sh", replaced}, replaced},      // the build's own program, in folders others can change
        {{"/bin/sh", writable}, writable},      // writable by anyone
        {{shell_link, "/bin/sync"}, shell_link},  // a link to the system's shell, in the user's folder
        {{"/bin/sh", "sync"}, "sync"},          // found through the search path
    };
    for (const auto& c : cases) {
        const std::string line = scripts::quoted_form(c.refused);
        auto answer = monitor::purge_memory(platform::PurgeCommand{line, c.programs});
        ASSERT_FALSE(answer.has_value()) << c.refused;
        EXPECT_EQ(answer.error(), sysbin::root_may_run(c.refused).error()) << c.refused;
        EXPECT_TRUE(answer.error().starts_with("Quvel won't run " + c.refused + " as administrator: ")) << answer.error();
    }
    EXPECT_EQ(pkexec.call_count(), 0u);
}

// Writing back and dropping the whole machine's page cache stalls everything else for a
// while: a MachineWide suite runs alone (tests/CMakeLists.txt).
TEST(MachineWidePurgeMemory, TheFixedCommandDropsThisMachinesCacheAsRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may drop the kernel's caches";
    auto output = sysbin::run(sysbin::Command{"/bin/sh", {"-c", purge_line()}}, std::chrono::seconds(60));
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, 0) << output->err;
    EXPECT_EQ(output->out, "");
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
