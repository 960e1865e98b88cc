/*
 * Tests the runner of system tools: turning names into absolute paths, redirecting them in tests,
 * capturing both output streams under a time limit and a size limit, starting programs in the
 * background, its error texts and its checks before root runs a program. Most cases install a
 * fixture tool in a temporary home and read back its logged arguments and process ids. gone_within
 * and state_of read /proc to show that a child was reaped and not left as a zombie. The last two
 * tests check the name table on Linux and the real programs it reaches there.
 */
#include "sysbin.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/fail.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "support/waits.h"

namespace {

using namespace std::chrono_literals;
using support::FixtureTool;
using testing::ElementsAre;

// Reaped processes leave /proc; an unreaped one stays there as a zombie.
bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
    // The do-while checks at least once, so a limit of 0ms means a single check with no sleep,
    // which demands that the child is already reaped.
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        if (access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0) return true;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses can itself hold ')' or spaces, so the state letter is taken
    // two characters after the last ')': "12 (a) b) Z 1" gives "Z"; an unreadable or short line
    // gives "".
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? "" : line.substr(close + 2, 1);
}

TEST(Sysbin, RunPassesEachArgumentAndCapturesBothStreamsAndTheStatus) {
    support::TempHome home;
    FixtureTool tool("tmutil");
    tool.set_stdout("listed\n").set_stderr("warned\n").set_status(3);
    auto command = sysbin::cmd("tmutil");
    EXPECT_EQ(command.program, tool.path());
    EXPECT_TRUE(command.args.empty());
    // A space, an empty argument and shell syntax that would create a file if a shell read it: the
    // logged call must show each one unchanged.
    command.arg("listlocalsnapshots").arg("/").arg("two words").arg("").arg("$(touch x); *");

    auto output = sysbin::run(command);
    ASSERT_TRUE(output.has_value()) << output.error();
    EXPECT_EQ(output->status, 3);
    EXPECT_FALSE(output->timed_out);
    EXPECT_FALSE(output->success());
    EXPECT_EQ(output->out, "listed\n");
    EXPECT_EQ(output->err, "warned\n");
    EXPECT_THAT(tool.calls(), ElementsAre(ElementsAre("listlocalsnapshots", "/", "two words", "", "$(touch x); *")));
}

TEST(Sysbin, AnswersPerCallNumber) {
    support::TempHome home;
    FixtureTool tool("mdls");
    // The call-1 stdout and the call-2 status apply only to those calls, so call 3 falls back to
    // the plain stdout and the default status 0.
    tool.set_stdout("com.example.first\n", 1).set_stdout("later\n").set_status(1, 2);
    auto first = sysbin::run(sysbin::cmd("mdls"));
    auto second = sysbin::run(sysbin::cmd("mdls"));
    auto third = sysbin::run(sysbin::cmd("mdls"));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->out, "com.example.first\n");
    EXPECT_TRUE(first->success());
    EXPECT_EQ(second->out, "later\n");
    EXPECT_EQ(second->status, 1);
    EXPECT_EQ(third->out, "later\n");
    EXPECT_TRUE(third->success());
    EXPECT_EQ(tool.call_count(), 3u);
}

TEST(Sysbin, AMebibyteOnBothStreamsDoesNotHang) {
    support::TempHome home;
    FixtureTool tool("du");
    std::string out(1 << 20, 'o'), err(1 << 20, 'e');
    // A NUL in the middle and a distinct last byte show that the capture keeps every byte and cuts
    // nothing off.
    out[12345] = '\0';
    err.back() = '!';
    tool.set_stdout(out).set_stderr(err);
    auto start = std::chrono::steady_clock::now();
    auto output = sysbin::run(sysbin::cmd("du"), 120s);
    ASSERT_TRUE(output.has_value());
    EXPECT_FALSE(output->timed_out);  // two full pipes read one after the other would hang
    EXPECT_EQ(output->out, out);
    EXPECT_EQ(output->err, err);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

// A capture limit keeps at most that many bytes of each output: a program that writes more
// is killed and reaped as soon as it does, and its run is no success, whatever its status.
TEST(Sysbin, ACaptureLimitKeepsItsBytesAndEndsAProgramThatWritesMore) {
    support::TempHome home;
    struct Case {
        const char* what;
        std::string out, err;
        bool overflowed;
    };
    const Case cases[] = {
        {"within the limit", std::string(4096, 'o'), std::string(4096, 'e'), false},
        {"one byte over on standard output", std::string(4097, 'o'), "", true},
        {"one byte over on standard error", "", std::string(4097, 'e'), true},
        {"eight megabytes", std::string(8 << 20, 'o'), "", true},
    };
    for (const auto& c : cases) {
        FixtureTool tool("defaults");
        tool.set_stdout(c.out).set_stderr(c.err);
        // The capture limit is 4096: exactly 4096 bytes on each stream still succeeds, and one
        // byte more on either stream overflows.
        auto output = sysbin::run(sysbin::cmd("defaults"), 120s, 4096);
        ASSERT_TRUE(output.has_value()) << c.what;
        EXPECT_EQ(output->overflowed, c.overflowed) << c.what;
        EXPECT_EQ(output->success(), !c.overflowed) << c.what;
        EXPECT_FALSE(output->timed_out) << c.what;
        // substr(0, 4096) of a shorter string is the whole string, so one check covers both
        // outcomes.
        EXPECT_EQ(output->out, c.out.substr(0, 4096)) << c.what;
        EXPECT_EQ(output->err, c.err.substr(0, 4096)) << c.what;
        if (c.overflowed) {
            EXPECT_EQ(output->status, -1) << c.what;
            ASSERT_EQ(tool.call_count(), 1u);
            // A limit of 0ms requires the child to be reaped by the time run returns; the state in
            // the message tells a zombie from a process still running.
            EXPECT_TRUE(gone_within(tool.pids()[0], 0ms)) << c.what << ": left behind in state " << state_of(tool.pids()[0]);
        }
    }
}

TEST(Sysbin, TimeLimitKillsAndReapsAStuckProgram) {
    support::TempHome home;
    FixtureTool tool("getconf");
    // The 60 s delay is far longer than the 300 ms limit, so only the kill can end the run early.
    tool.set_delay(60s).set_stdout("never\n");
    auto start = std::chrono::steady_clock::now();
    auto output = sysbin::run(sysbin::cmd("getconf").arg("DARWIN_USER_CACHE_DIR"), 300ms);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(output.has_value());
    EXPECT_TRUE(output->timed_out);
    EXPECT_EQ(output->status, -1);
    EXPECT_FALSE(output->success());
    EXPECT_EQ(output->out, "");
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 30s);  // the program itself would take 60 s
    ASSERT_EQ(tool.call_count(), 1u);
    EXPECT_TRUE(gone_within(tool.pids()[0], 0ms)) << "left behind in state " << state_of(tool.pids()[0]);
}

TEST(Sysbin, AProgramEndedByASignalHasStatusMinusOne) {
    support::TempHome home;
    FixtureTool tool("sysctl");
    // Output written before the signal is still captured; a signal end gives status -1 like a
    // timeout, and timed_out tells the two apart.
    tool.set_stdout("partial").set_signal(SIGTERM);
    auto output = sysbin::run(sysbin::cmd("sysctl"));
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, -1);
    EXPECT_FALSE(output->timed_out);
    EXPECT_EQ(output->out, "partial");
}

// The descendant outlives the bound by far, so a caller held by it cannot pass on a busy machine
// either; it names itself so that it can be ended afterwards.
TEST(Sysbin, ADescendantHoldingTheOutputDoesNotHoldTheCaller) {
    // Redirected to /bin/sh, the command leaves a background sleep holding the output pipe open
    // for 600 s and prints its pid; returning within 60 s shows that run does not wait for the
    // pipe to close once the direct child ends.
    sysbin::testing::redirect("uname", "/bin/sh");
    auto start = std::chrono::steady_clock::now();
    auto output = sysbin::run(sysbin::cmd("uname").arg("-c").arg("sleep 600 & echo $!"), 900s);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(output.has_value());
    pid_t descendant = std::atoi(output->out.c_str());
    // The descendant is killed before the expectations, so a failed check does not leave it
    // running.
    if (descendant > 0) kill(descendant, SIGKILL);
    EXPECT_GT(descendant, 0) << output->out;
    EXPECT_TRUE(output->success());
    EXPECT_LT(took, 60s);
}

TEST(Sysbin, StandardInputIsEmptyAndNoOtherDescriptorIsInherited) {
    // cat copies its standard input; empty output well within 5 s shows that the input is empty at
    // once, since an inherited input would keep cat reading until the limit.
    sysbin::testing::redirect("du", "/bin/cat");
    auto input = sysbin::run(sysbin::cmd("du"), 5s);
    ASSERT_TRUE(input.has_value());
    EXPECT_FALSE(input->timed_out);
    EXPECT_EQ(input->out, "");

    int leaked = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    sysbin::testing::redirect("du", "/bin/ls");
    // The leaked descriptor is at least 3, so if it were inherited, ls would list one more entry
    // than the four expected.
    auto listing = sysbin::run(sysbin::cmd("du").arg("/proc/self/fd"), 5s);
    // Closed before the assertions, so a failed assertion does not leak it into later tests.
    close(leaked);
    ASSERT_TRUE(listing.has_value());
    // ls's own folder descriptor is the only one beside the three standard streams.
    EXPECT_EQ(listing->out, "0\n1\n2\n3\n");
}

TEST(Sysbin, AStartedProgramIsReapedInTheBackground) {
    support::TempHome home;
    FixtureTool tool("open");
    tool.set_status(4);
    // start returns without waiting and the status 4 never reaches the caller; the test takes the
    // pid from the logged call and waits for its /proc entry to vanish, which shows that it was
    // reaped.
    ASSERT_TRUE(sysbin::start(sysbin::cmd("open").arg("https://quvel.example.com/support")).has_value());
    ASSERT_TRUE(tool.wait_for_calls(1));
    pid_t pid = tool.pids()[0];
    EXPECT_TRUE(gone_within(pid, support::SYSTEM_WAIT)) << "left behind in state " << state_of(pid);
    EXPECT_THAT(tool.calls(), ElementsAre(ElementsAre("https://quvel.example.com/support")));
}

TEST(Sysbin, AMissingProgramGivesTheSystemsErrorText) {
    support::redirect_to_missing("tmutil");
    auto output = sysbin::run(sysbin::cmd("tmutil").arg("listlocalsnapshots").arg("/"));
    ASSERT_FALSE(output.has_value());
    // The error text is the system's message followed by the errno value, the same for run and for
    // start.
    EXPECT_EQ(output.error(), "No such file or directory (os error 2)");
    auto started = sysbin::start(sysbin::cmd("tmutil"));
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), "No such file or directory (os error 2)");

    // A folder cannot be run either.
    sysbin::testing::redirect("tmutil", support::run_root());
    // The folder exists but cannot be executed, so exec fails with errno 13 and not 2.
    EXPECT_EQ(sysbin::run(sysbin::cmd("tmutil")).error(), "Permission denied (os error 13)");
}

TEST(Sysbin, ArgumentsThatWouldBeCutShortAreRefused) {
    support::TempHome home;
    FixtureTool tool("mdfind");
    // An argument with an embedded NUL would be cut short as a C string, so it is refused with
    // errno 22 and the tool is never called, as the call count of 0 shows.
    auto output = sysbin::run(sysbin::cmd("mdfind").arg(std::string("a\0b", 3)));
    ASSERT_FALSE(output.has_value());
    EXPECT_EQ(output.error(), "Invalid argument (os error 22)");
    EXPECT_FALSE(sysbin::run(sysbin::Command{"relative/program", {}}).has_value());
    EXPECT_EQ(tool.call_count(), 0u);
}

TEST(Sysbin, AnUnknownNameIsAProgrammingError) {
    // Names must match the table exactly: a different case, a trailing space, an empty name or an
    // absolute path all throw, and the message quotes the name as given.
    for (std::string name : {"docker", "Open", "open ", "", "/usr/bin/open"}) {
        try {
            sysbin::cmd(name);
            ADD_FAILURE() << name;
        } catch (const fail::ProgrammingError& error) {
            EXPECT_STREQ(error.what(), ("sysbin: no absolute path registered for '" + name + "'").c_str());
        }
    }
    EXPECT_THROW(sysbin::testing::redirect("docker", "/bin/true"), fail::ProgrammingError);
}

TEST(Sysbin, ResetUndoesEveryRedirection) {
    sysbin::testing::redirect("df", "/bin/true");
    sysbin::testing::redirect("du", "/bin/true");
    sysbin::testing::reset();
    // After reset, each redirected name resolves to its table path again.
    EXPECT_EQ(sysbin::cmd("df").program, "/usr/bin/df");
    EXPECT_EQ(sysbin::cmd("du").program, "/usr/bin/du");
}

// Root runs only what root alone can change: the file and every folder above it, as named
// and where it really lies.
TEST(Sysbin, RootRunsOnlyWhatOnlyRootCanChange) {
    support::TempHome home;
    EXPECT_TRUE(sysbin::root_may_run("/bin/sh").has_value());
    EXPECT_TRUE(sysbin::root_may_run("/usr/bin/env").has_value());

    // A program the test makes in its home belongs to the test's user, below a folder that others
    // may change when the tests run as root.
    const std::string program = home / "purge";
    { std::ofstream(program) << "#!/bin/sh\n"; }
    ::chmod(program.c_str(), 0755);
    const std::string link = home / "sh";
    ASSERT_EQ(::symlink("/bin/sh", link.c_str()), 0);
    struct Case {
        std::string program;
        std::string says;
    };
    // A test's own files are root's only when the tests run as root; then the temporary folder
    // above them, open to every user, is what others can change.
    const std::string others = ::geteuid() == 0 ? "others can change" : "doesn't belong to the administrator";
    // Cases: a relative name, a path with "..", an embedded NUL, a missing file, a file in the
    // home, and a link in the home to /bin/sh; the link is judged where it is named, so its home
    // folder counts even though it leads to a system program.
    const Case cases[] = {
        {"sh", "is not named by a plain absolute path"},
        {"/usr/bin/../bin/env", "is not named by a plain absolute path"},
        {std::string("/bin/s\0h", 9), "is not named by a plain absolute path"},
        {home / "missing", "can't be checked"},
        {program, others},
        // Leads to a system program, through a folder others can change.
        {link, others},
    };
    for (const auto& [named, says] : cases) {
        auto checked = sysbin::root_may_run(named);
        ASSERT_FALSE(checked.has_value()) << named;
        EXPECT_THAT(checked.error(), testing::StartsWith("Quvel won't run ")) << named;
        EXPECT_THAT(checked.error(), testing::HasSubstr(says)) << named;
    }
    // Only root can change ownership: the file is first given to a non-root id to check the owner
    // rule, then handed back to root with group write to check the writable rule on the file
    // itself.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(program.c_str(), 65534, 65534), 0);
        EXPECT_THAT(sysbin::root_may_run(program).error(), testing::HasSubstr(program + " doesn't belong to the administrator"));
        ASSERT_EQ(::chown(program.c_str(), 0, 0), 0);
        ::chmod(program.c_str(), 0775);
        EXPECT_THAT(sysbin::root_may_run(program).error(), testing::HasSubstr("others can change " + program));
    }
}

// Every name the program uses, and where it leads on this platform.
TEST(Sysbin, LinuxTableReachesOnlyProgramsThatSpeakTheMacFormat) {
    struct Row {
        const char* name;
        const char* debian;  // nullptr: a stand-in or nothing
    };
    const Row rows[] = {
        {"defaults", nullptr}, {"df", "/usr/bin/df"},     {"du", "/usr/bin/du"},   {"getconf", "/usr/bin/getconf"},
        {"ioreg", nullptr},    {"lipo", nullptr},         {"mdfind", nullptr},
        {"mdls", nullptr},     {"memory_pressure", nullptr}, {"netstat", nullptr}, {"open", nullptr},
        {"osascript", nullptr}, {"pmset", nullptr},       {"ps", nullptr},
        {"sips", nullptr},
        {"sw_vers", nullptr},  {"sysctl", nullptr},       {"system_profiler", nullptr}, {"tmutil", nullptr},
        {"uname", "/usr/bin/uname"}, {"vm_stat", nullptr}, {"xattr", nullptr},
    };
    // Each row leads to one of three outcomes: a listed Debian path must match exactly and be
    // executable; a path in the build-defined folder must be executable; any other path must not
    // exist, so the name cannot run a different program found there.
    const std::string standin = std::string(QUVEL_STANDIN_DIR) + "/";
    for (const auto& row : rows) {
        std::string program = sysbin::cmd(row.name).program;
        ASSERT_FALSE(program.empty()) << row.name;
        EXPECT_EQ(program.front(), '/') << row.name;
        if (row.debian) {
            EXPECT_EQ(program, row.debian);
            EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
        } else if (program.starts_with(standin)) {
            EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
        } else {
            EXPECT_NE(access(program.c_str(), F_OK), 0) << row.name << " reaches " << program;
        }
    }
    // The stand-in folder is found from the test binary's own place.
    EXPECT_EQ(sysbin::cmd("open").program, standin + "open");
    EXPECT_EQ(sysbin::cmd("sips").program, standin + "sips");
}

TEST(Sysbin, DebianProgramsAnswerInTheFormatsTheirCallersRead) {
    auto df = sysbin::run(sysbin::cmd("df").arg("-kP").arg("/"), 10s);
    ASSERT_TRUE(df && df->success());
    // df -kP prints the portable format: a header line and one line for "/", so exactly two line
    // ends.
    EXPECT_THAT(df->out, testing::StartsWith("Filesystem     1024-blocks"));
    EXPECT_EQ(std::count(df->out.begin(), df->out.end(), '\n'), 2);

    support::TempHome home;
    auto du = sysbin::run(sysbin::cmd("du").arg("-sk").arg(home.home()), 10s);
    ASSERT_TRUE(du && du->success());
    // du -sk prints one line, the size, a tab and the path as given.
    EXPECT_THAT(du->out, testing::EndsWith("\t" + home.home() + "\n"));

    auto getconf = sysbin::run(sysbin::cmd("getconf").arg("DARWIN_USER_CACHE_DIR"), 10s);
    ASSERT_TRUE(getconf.has_value());
    EXPECT_EQ(getconf->out, "");  // no cache folder of macOS here

    auto uname = sysbin::run(sysbin::cmd("uname").arg("-m"), 10s);
    ASSERT_TRUE(uname && uname->success());
    // Linux names 64-bit ARM "aarch64", so the output never matches macOS's "arm64" spelling.
    EXPECT_NE(uname->out, "arm64\n");
}

}  // namespace
