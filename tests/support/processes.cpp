/*
 * Starts a program as a grandchild whose parent exits at once, so it is reparented away from the
 * test, and watches it through a pidfd. The middle child passes the grandchild's pid up one pipe.
 * The grandchild reports a failed drop or exec through a close-on-exec pipe, so end of file with
 * no text means the exec succeeded. The file also copies the fixture program into place and polls
 * /proc for a process's resident memory and processor time.
 */
#include "support/processes.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
// glibc 2.36's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child.h"
#include "support/files.h"
#include "support/waits.h"

namespace support {
namespace {


// In the grandchild: drops to nobody when asked, then runs the program; on failure the
// reason goes back through the pipe that closes on a successful exec.
[[noreturn]] void become(const std::string& program, const std::vector<std::string>& args, LoneProcess::User user,
                         int report) {
    // Supplementary groups go first, then the group, then the user, since after setuid the process
    // can no longer change its groups.
    if (user == LoneProcess::User::nobody &&
        (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0)) {
        (void)!write(report, "cannot drop to nobody", 21);
        _exit(127);
    }
    // argv[0] is the program path itself, then the args, ended by the null pointer execv requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv failed, with errno still holding the reason.
    const char* reason = std::strerror(errno);
    (void)!write(report, reason, std::strlen(reason));
    _exit(127);
}

std::string read_all(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // Interrupted reads are retried; end of file or any other error ends the text.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

std::string fixture_process() { return std::string(QUVEL_TEST_PROGRAMS_DIR) + "/fixture_process"; }

void install_fixture_process(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(fixture_process(), path,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    open_path_to_others(path.substr(0, path.rfind('/')));
}

LoneProcess::LoneProcess(const std::string& program, const std::vector<std::string>& args, User user) {
    int pid_pipe[2], report_pipe[2];
    if (pipe2(pid_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(report_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t middle = fork();
    if (middle < 0) throw std::runtime_error("fork failed");
    if (middle == 0) {
        close(pid_pipe[0]);
        close(report_pipe[0]);
        pid_t grandchild = fork();
        // The grandchild never returns from become.
        if (grandchild == 0) become(program, args, user, report_pipe[1]);
        (void)!write(pid_pipe[1], &grandchild, sizeof grandchild);
        _exit(0);
    }
    close(pid_pipe[1]);
    close(report_pipe[1]);
    pid_t grandchild = -1;
    ssize_t got = read(pid_pipe[0], &grandchild, sizeof grandchild);
    close(pid_pipe[0]);
    // Reaps the middle child so it leaves no zombie; its exit is what orphans the grandchild.
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Open while it cannot have ended yet: it holds the report pipe until its exec.
    if (got == sizeof grandchild && grandchild > 0) pidfd_ = pidfd_open(grandchild, 0);
    // Blocks until the grandchild execs or exits, since every write end is closed by then; empty
    // text means the exec succeeded.
    std::string failure = read_all(report_pipe[0]);
    close(report_pipe[0]);
    // Any of these leaves no process to watch: a short pid read, a failed second fork, no pidfd,
    // or a reported failure.
    if (got != sizeof grandchild || grandchild <= 0 || pidfd_ < 0 || !failure.empty()) {
        if (pidfd_ >= 0) close(pidfd_);
        throw std::runtime_error("cannot start " + program + ": " + failure);
    }
    pid_ = grandchild;
}

LoneProcess::~LoneProcess() {
    if (pidfd_ < 0) return;
    // Signalling through the pidfd cannot reach a reused pid; the wait then lets the process end
    // before the descriptor is closed.
    pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0);
    ends_within(SYSTEM_WAIT);
    close(pidfd_);
}

// A zero limit polls without waiting at all.
bool LoneProcess::running() const { return !ends_within(std::chrono::milliseconds(0)); }

bool LoneProcess::ends_within(std::chrono::milliseconds limit) const {
    // A pidfd becomes readable once its process has ended.
    pollfd watch{pidfd_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&watch, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    // A timeout gives 0 and a failure -1, and both read as not ended.
    return ready > 0;
}

bool resident_within(pid_t pid, std::uint64_t bytes, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    do {
        std::istringstream status(bytes_of("/proc/" + std::to_string(pid) + "/status").value_or(""));
        for (std::string line; std::getline(status, line);) {
            // VmRSS is given in kilobytes, hence the factor of 1024: "VmRSS: 2048 kB" is 2097152
            // bytes.
            if (line.starts_with("VmRSS:") && std::stoull(line.substr(6)) * 1024 >= bytes) return true;
        }
        // A missing status file reads as empty, so the loop keeps waiting until the limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool ran_within(pid_t pid, std::chrono::milliseconds used, std::chrono::milliseconds limit) {
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    auto until = std::chrono::steady_clock::now() + limit;
    do {
        // The user and system times, the 14th and 15th fields, after the name in brackets.
        std::string stat = bytes_of("/proc/" + std::to_string(pid) + "/stat").value_or("");
        // Starts after the last ") " because the name may itself hold spaces or brackets; the
        // first field read is then the state, field 3.
        std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
        std::string field;
        // Skips fields 3 to 13, which leaves the user and system times next.
        for (int skipped = 0; skipped < 11 && fields >> field; ++skipped) {
        }
        long long user = 0, system = 0;
        // Ticks are turned into milliseconds: 150 ticks at 100 a second are 1500 ms.
        if (fields >> user >> system && (user + system) * 1000 / ticks_per_second >= used.count()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace support
