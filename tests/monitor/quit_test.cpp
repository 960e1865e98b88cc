// Quit on real processes: the one listed is the one that receives the signal, and only where
// Quvel may send it. The listings come from the ps stand-in, as on a Linux machine.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/text.h"
#include "monitor/actions.h"
#include "monitor/apps.h"
#include "monitor/process_groups.h"
#include "support/child.h"
#include "support/processes.h"
#include "support/temp_home.h"
#include "support/waits.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using monitor::ProcessIdentity;
using monitor::ProcInfo;
using support::LoneProcess;

const std::string FIXTURE = support::fixture_process();

ProcessIdentity identity_of(const ProcInfo& listed) { return {listed.pid, listed.start_time, listed.executable}; }

// The identity of a process as a listing would give it, read now.
ProcessIdentity read_identity(pid_t pid) {
    auto facts = platform::process_facts(pid);
    if (!facts) return {pid, 0, ""};
    return {pid, facts->start_time, text::lossy(facts->executable)};
}

// Waits until the process runs `program` (its exec is done).
bool runs_within(pid_t pid, const std::string& program, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (read_identity(pid).executable == program) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

pid_t spawn_child(const std::string& program) {
    pid_t pid = 0;
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>("idle"), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
    return pid;
}

bool child_running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

void end_child(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class QuitListed : public testing::Test {
protected:
    std::vector<ProcInfo> groups_named(const std::string& name) {
        auto asker = monitor::this_program_for_a_listing();
        std::vector<ProcInfo> found;
        for (auto& group : monitor::process_groups()) {
            if (group.name != name) continue;
            monitor::mark_quittable(group, asker);
            found.push_back(group);
        }
        return found;
    }

    support::TempHome home;
};

// An app whose helper holds more memory than its main program: the panel's row names the
// main program, and its Quit ends that process alone.
TEST_F(QuitListed, AnAppsRowQuitsItsMainProcessNotItsLargerHelper) {
    const std::string bundle = home / "Applications/Fixture.app";
    const std::string main = bundle + "/Contents/MacOS/Fixture";
    const std::string helper = bundle + "/Contents/Frameworks/Fixture Helper.app/Contents/MacOS/Fixture Helper";
    support::install_fixture_process(main);
    support::install_fixture_process(helper);
    LoneProcess app(main, {"hold", "4"}), helper_process(helper, {"hold", "48"});
    ASSERT_TRUE(app.resident_within(4 << 20, support::SYSTEM_WAIT));
    ASSERT_TRUE(helper_process.resident_within(48 << 20, support::SYSTEM_WAIT));

    auto apps = monitor::top_apps();
    auto row = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.name == "Fixture"; });
    ASSERT_NE(row, apps.end());
    EXPECT_EQ(row->pid, app.pid());
    EXPECT_EQ(row->executable, main);
    EXPECT_EQ(row->bundle, bundle);
    EXPECT_GE(row->mem_bytes, 52u << 20);
    EXPECT_GT(row->start_time, 0u);
    EXPECT_TRUE(row->quittable);

    // The health table's group of the app reaches the same process; its members are listed.
    auto groups = groups_named("Fixture");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].count, 2u);
    EXPECT_EQ(identity_of(groups[0]), (ProcessIdentity{row->pid, row->start_time, row->executable}));
    EXPECT_TRUE(groups[0].quittable);
    ASSERT_EQ(groups[0].members.size(), 2u);

    ASSERT_EQ(monitor::quit_app({row->pid, row->start_time, row->executable}), (std::expected<void, std::string>{}));
    EXPECT_TRUE(app.ends_within(support::SYSTEM_WAIT));
    EXPECT_TRUE(helper_process.running());
}

// Two programs of one name outside any bundle form one row with no Quit of its own; each of
// its processes has its own.
TEST_F(QuitListed, TwoProgramsOfOneNameAreQuitOneByOne) {
    const std::string first = home / "one/twin", second = home / "two/twin";
    support::install_fixture_process(first);
    support::install_fixture_process(second);
    LoneProcess a(first, {"idle"}), b(second, {"idle"});
    ASSERT_TRUE(runs_within(a.pid(), first, support::SYSTEM_WAIT) && runs_within(b.pid(), second, support::SYSTEM_WAIT));

    auto groups = groups_named("twin");
    ASSERT_EQ(groups.size(), 1u);
    const ProcInfo& group = groups[0];
    EXPECT_EQ(group.count, 2u);
    EXPECT_EQ(group.pid, std::min(a.pid(), b.pid()));
    EXPECT_EQ(group.executable, "");
    EXPECT_FALSE(group.quittable);
    ASSERT_EQ(group.members.size(), 2u);
    for (const auto& member : group.members) {
        EXPECT_TRUE(member.quittable) << member.pid;
        EXPECT_EQ(member.executable, member.pid == a.pid() ? first : second);
    }

    EXPECT_EQ(monitor::quit_app(identity_of(group)),
              std::unexpected(std::string("That is not a process Quvel will signal.")));
    auto picked = std::find_if(group.members.begin(), group.members.end(), [&](const auto& m) { return m.pid == a.pid(); });
    ASSERT_NE(picked, group.members.end());
    EXPECT_TRUE(monitor::quit_app(identity_of(*picked)).has_value());
    EXPECT_TRUE(a.ends_within(support::SYSTEM_WAIT));
    EXPECT_TRUE(b.running());
}

TEST_F(QuitListed, ListedOnceItIsNotQuitOnceItEnded) {
    const std::string program = home / "Applications/Gone.app/Contents/MacOS/Gone";
    support::install_fixture_process(program);
    std::optional<ProcessIdentity> listed;
    {
        LoneProcess app(program, {"idle"});
        ASSERT_TRUE(runs_within(app.pid(), program, support::SYSTEM_WAIT));
        listed = read_identity(app.pid());
    }
    EXPECT_EQ(monitor::quit_app(*listed), std::unexpected(std::string("That app has already quit.")));
}

// The listed process ends and a new one takes its id, in a pid namespace of the test's own
// where the id counter can be set: the new process, although it runs the same program, is
// not the one listed, and nothing reaches it.
TEST(QuitReusedId, ANewProcessUnderTheListedIdIsNotSignalled) {
    if (geteuid() != 0) GTEST_SKIP() << "setting the id counter needs root, in a pid namespace of the test's own";
    support::TempHome home;
    std::string answer = support::in_child([]() -> std::string {
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return std::string("skip: ") + std::strerror(errno);
        int channel[2];
        if (pipe(channel) != 0) return "child failed: pipe";
        pid_t init = fork();
        if (init == 0) {
            close(channel[0]);
            auto report = [&](const std::string& text) {
                (void)!write(channel[1], text.data(), text.size());
                _exit(0);
            };
            // The namespace's first process, with a /proc of its own.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
                report(std::string("skip: mount: ") + std::strerror(errno));
            }
            pid_t listed_pid = spawn_child(FIXTURE);
            if (listed_pid <= 0 || !runs_within(listed_pid, FIXTURE, support::SYSTEM_WAIT)) report("child failed: first process");
            ProcessIdentity listed = read_identity(listed_pid);
            end_child(listed_pid);
            // Another clock tick, so the start times differ.
            std::this_thread::sleep_for(30ms);
            int counter = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
            std::string last = std::to_string(listed_pid - 1);
            if (counter < 0 || write(counter, last.data(), last.size()) != static_cast<ssize_t>(last.size())) {
                report(std::string("skip: ns_last_pid: ") + std::strerror(errno));
            }
            close(counter);
            pid_t newcomer = spawn_child(FIXTURE);
            if (newcomer != listed_pid || !runs_within(newcomer, FIXTURE, support::SYSTEM_WAIT)) {
                report("child failed: the id went to " + std::to_string(newcomer));
            }
            auto quit = monitor::quit_app(listed);
            bool alive = child_running(newcomer);
            end_child(newcomer);
            report((quit ? std::string("quit") : quit.error()) + (alive ? " | still running" : " | ended"));
        }
        close(channel[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        close(channel[0]);
        waitpid(init, nullptr, 0);
        return text;
    });
    if (answer.starts_with("skip: ")) GTEST_SKIP() << answer;
    EXPECT_EQ(answer, "That app has already quit. | still running");
}

// Processes Quit is never offered for and that quit_app will not signal, each still running
// afterwards.
TEST(QuitRefused, AnotherUsersProcessQuvelAndItsChildren) {
    support::TempHome home;
    const auto asker = monitor::this_program();

    const ProcessIdentity own = read_identity(getpid());
    EXPECT_FALSE(monitor::listed_process(getpid(), own.executable, asker).quittable);
    EXPECT_EQ(monitor::quit_app(own), std::unexpected(std::string("Quvel will not quit itself from here.")));

    // One of its own child processes, as its web processes are.
    pid_t child = spawn_child(FIXTURE);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(runs_within(child, FIXTURE, support::SYSTEM_WAIT));
    EXPECT_FALSE(monitor::listed_process(child, FIXTURE, asker).quittable);
    EXPECT_EQ(monitor::quit_app(read_identity(child)),
              std::unexpected(std::string("Quvel will not quit itself from here.")));
    EXPECT_TRUE(child_running(child));
    end_child(child);

    const ProcessIdentity first = read_identity(1);
    EXPECT_FALSE(monitor::listed_process(1, first.executable, asker).quittable);

    if (geteuid() != 0) GTEST_SKIP() << "a process of another user needs root to start";
    const std::string program = home / "Applications/Theirs.app/Contents/MacOS/Theirs";
    support::install_fixture_process(program);
    LoneProcess theirs(program, {"idle"}, LoneProcess::User::nobody);
    ASSERT_TRUE(runs_within(theirs.pid(), program, support::SYSTEM_WAIT));
    EXPECT_FALSE(monitor::listed_process(theirs.pid(), program, asker).quittable);
    EXPECT_EQ(monitor::quit_app(read_identity(theirs.pid())),
              std::unexpected(std::string("Quvel only quits your own apps.")));
    EXPECT_TRUE(theirs.running());
}

// Quvel run by a user who may not read the listed process's program, the process still
// running: another user's is answered as another user's, and one of the user's own started from
// a file the user may only run (the system then closes its program to the user) as one Quvel
// cannot tell from another process under that id. Neither is answered as one that has quit,
// and nothing reaches either.
TEST(QuitRefused, AProcessWhoseProgramTheUserCannotReadAsSeenByAnUnprivilegedUser) {
    if (geteuid() != 0) GTEST_SKIP() << "a child dropped to another user needs root to start";
    struct Case {
        const char* app;
        LoneProcess::User user;
        mode_t mode;
        const char* answer;
    };
    const Case cases[] = {
        {"Theirs", LoneProcess::User::same, 0755, "Quvel only quits your own apps."},
        {"Sealed", LoneProcess::User::nobody, 0711, "Quvel can't read that app's program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        support::TempHome home;
        const std::string program = home / fmt::format("Applications/{0}.app/Contents/MacOS/{0}", c.app);
        support::install_fixture_process(program);
        ASSERT_EQ(chmod(program.c_str(), c.mode), 0);
        LoneProcess app(program, {"idle"}, c.user);
        ASSERT_TRUE(runs_within(app.pid(), program, support::SYSTEM_WAIT));
        const ProcessIdentity listed = read_identity(app.pid());
        ASSERT_EQ(listed.executable, program);

        std::string answer = support::in_child(
            [&] {
                // What this user can read of it: no program.
                auto seen = platform::process_facts(listed.pid);
                std::string unread = seen && seen->executable.empty() ? "" : "program readable | ";
                auto quit = monitor::quit_app(listed);
                return unread + (quit ? std::string("quit") : quit.error());
            },
            true);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(app.running());
    }
}

}  // namespace
