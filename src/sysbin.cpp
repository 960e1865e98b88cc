#include "sysbin.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/errors.h"
#include "core/files.h"
#include "core/fail.h"
#include "core/paths.h"
#include "fs/open.h"
#include "sysbin_platform.h"

extern char** environ;

namespace sysbin {
namespace {

using Clock = std::chrono::steady_clock;

// After the program itself has ended, how long a descendant that inherited its output may
// keep the pipes open before the rest is given up.
constexpr std::chrono::milliseconds LINGER{250};
// How often a quiet, still running program is checked for having ended.
constexpr int CHECK_MS = 10;

std::mutex redirect_mutex;
std::atomic<long long> limit_cap_ms{0};  // 0: no cap
std::map<std::string, std::string, std::less<>>& redirects() {
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}

// Programs started without a waiter whose reaper thread could not be started; swept later.
std::mutex stranded_mutex;
std::vector<pid_t>& stranded() {
    static std::vector<pid_t> pids;
    return pids;
}

void sweep_stranded() {
    std::lock_guard lock(stranded_mutex);
    auto& pids = stranded();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(stranded_mutex);
        stranded().push_back(pid);
    }
}

// Starts the program with standard input from /dev/null and its outputs on the given
// descriptors (-1: /dev/null), in a process group of its own, signals back to default.
std::expected<pid_t, int> spawn(const Command& command, int out_fd, int err_fd) {
    // An argument with a NUL byte would be cut short on its way to the program and so say
    // something else than the caller meant: refused, like a relative program path.
    if (command.program.empty() || command.program.front() != '/' || paths::has_nul(command.program)) {
        return std::unexpected(EINVAL);
    }
    for (const auto& a : command.args) {
        if (paths::has_nul(a)) return std::unexpected(EINVAL);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int rc = posix_spawn_file_actions_init(&actions)) return std::unexpected(rc);
    if (int rc = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return std::unexpected(rc);
    }

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!rc) {
        rc = out_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions, out_fd, 1)
                         : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (!rc) {
        rc = err_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions, err_fd, 2)
                         : posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!rc) rc = detail::close_other_descriptors(actions, flags);

    sigset_t empty, defaults;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    // Dispositions a host program commonly changes and a tool expects at their default.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP,
                    SIGTTIN, SIGTTOU}) {
        sigaddset(&defaults, sig);
    }
    if (!rc) rc = posix_spawnattr_setsigmask(&attributes, &empty);
    if (!rc) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (!rc) rc = posix_spawnattr_setpgroup(&attributes, 0);
    if (!rc) rc = posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    if (!rc) {
        std::vector<char*> argv;
        argv.reserve(command.args.size() + 2);
        argv.push_back(const_cast<char*>(command.program.c_str()));
        for (const auto& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        rc = posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc) return std::unexpected(rc);
    return pid;
}

int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

// A pipe whose two ends are closed with their owners.
struct Pipe {
    files::Fd read, write;
};

std::expected<Pipe, int> owned_pipe() {
    int ends[2];
    if (int rc = detail::open_pipe(ends)) return std::unexpected(rc);
    return Pipe{files::Fd(ends[0]), files::Fd(ends[1])};
}

// Reads what is there without blocking, keeping at most `capture` bytes in `sink`; answers
// whether the pipe has reached its end (or can no longer be read). A byte past `capture`
// sets `overflowed` and ends the reading.
bool drain(int fd, std::string& sink, std::size_t capture, bool& overflowed) {
    char buffer[65536];
    for (;;) {
        // One byte more than may be kept tells an output that passes the limit.
        const std::size_t room = capture - std::min(capture, sink.size());
        const std::size_t want = std::min<std::size_t>(sizeof buffer, room == SIZE_MAX ? room : room + 1);
        ssize_t n = read(fd, buffer, want);
        if (n > 0) {
            const auto got = static_cast<std::size_t>(n);
            sink.append(buffer, std::min(got, room));
            if (got > room) {
                overflowed = true;
                return true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

// The read ends of the program's standard output and error, each held until it reaches its
// end, and where their bytes go.
struct Outputs {
    std::array<files::Fd, 2> ends;
    std::array<std::string*, 2> sinks;
    std::size_t capture = WHOLE_OUTPUT;
    bool overflowed = false;
};

bool any_open(const Outputs& outputs) { return outputs.ends[0].valid() || outputs.ends[1].valid(); }

void read_end(Outputs& outputs, std::size_t i) {
    if (outputs.ends[i].valid() && drain(outputs.ends[i].get(), *outputs.sinks[i], outputs.capture, outputs.overflowed)) {
        outputs.ends[i].close();
    }
}

// Waits up to `wait_ms` for either output and reads what came.
void poll_outputs(Outputs& outputs, int wait_ms) {
    // A closed end is -1 here, which poll passes by.
    pollfd fds[2] = {{outputs.ends[0].get(), POLLIN, 0}, {outputs.ends[1].get(), POLLIN, 0}};
    if (poll(fds, 2, wait_ms) < 0) {
        if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(CHECK_MS));
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) read_end(outputs, i);
    }
}

// The started program as its waiter knows it.
struct Child {
    pid_t pid = -1;
    bool reaped = false;
    int wait_status = 0;
    Clock::time_point reaped_at{};
};

void reap_if_ended(Child& child) {
    if (child.reaped) return;
    pid_t r = waitpid(child.pid, &child.wait_status, WNOHANG);
    if (r == child.pid || (r < 0 && errno == ECHILD)) {
        if (r < 0) child.wait_status = -1;
        child.reaped = true;
        child.reaped_at = Clock::now();
    }
}

void wait_for(Child& child) {
    while (waitpid(child.pid, &child.wait_status, 0) < 0 && errno == EINTR) {
    }
}

void kill_and_reap(Child& child) {
    // The pid cannot be reused before it is reaped, so the group is still the child's.
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    wait_for(child);
    child.reaped = true;
    child.reaped_at = Clock::now();
}

// A limit as `run` takes it: within the test cap, and never past a year.
std::chrono::milliseconds capped(std::chrono::milliseconds limit) {
    if (long long cap = limit_cap_ms.load(); cap > 0) limit = std::min(limit, std::chrono::milliseconds(cap));
    return std::min(limit, std::chrono::milliseconds(std::chrono::hours(24 * 366)));
}

// Reads both outputs until the program has ended and they are closed, or until LINGER after
// it ended while a descendant still holds them; kills it when the deadline comes first and
// `further` gives no more time, or as soon as it writes more than may be kept.
void follow(Child& child, Outputs& outputs, Clock::time_point deadline, const Further& further, Output& result) {
    for (;;) {
        if (outputs.overflowed) {
            if (!child.reaped) kill_and_reap(child);
            for (auto& end : outputs.ends) end.close();
            return;
        }
        reap_if_ended(child);
        const bool pipes_open = any_open(outputs);
        const auto now = Clock::now();
        if (child.reaped && (!pipes_open || now - child.reaped_at >= LINGER)) return;
        if (!child.reaped && now >= deadline) {
            if (auto more = further ? further() : std::nullopt) {
                deadline = Clock::now() + capped(*more);
                continue;
            }
            kill_and_reap(child);
            result.timed_out = true;
            return;
        }
        auto wait_until =
            child.reaped ? child.reaped_at + LINGER : std::min(deadline, now + std::chrono::milliseconds(CHECK_MS));
        int wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait_until - now).count());
        if (wait_ms < 0) wait_ms = 0;
        if (!pipes_open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait_ms, 2)));
            continue;
        }
        poll_outputs(outputs, wait_ms);
    }
}

// Runs the command as `run` does, asking `further` each time its limit ends.
std::expected<Output, std::string> run_following(const Command& command, std::chrono::milliseconds limit,
                                                 const Further& further, std::size_t capture) {
    sweep_stranded();
    auto out = owned_pipe();
    if (!out) return std::unexpected(errors::os_text(out.error()));
    auto err = owned_pipe();
    if (!err) return std::unexpected(errors::os_text(err.error()));
    auto started = spawn(command, out->write.get(), err->write.get());
    // Only the program holds the writing ends now, so each pipe ends when it and whatever it
    // started are done.
    out->write.close();
    err->write.close();
    if (!started) return std::unexpected(errors::os_text(started.error()));

    Output result;
    Outputs outputs{{std::move(out->read), std::move(err->read)}, {&result.out, &result.err}, capture};
    for (auto& end : outputs.ends) fcntl(end.get(), F_SETFL, fcntl(end.get(), F_GETFL) | O_NONBLOCK);
    Child child{.pid = *started};
    follow(child, outputs, Clock::now() + capped(limit), further, result);
    for (std::size_t i = 0; i < outputs.ends.size(); ++i) read_end(outputs, i);
    // Past the limit while it ran, or with what it left in a pipe after it ended.
    if (outputs.overflowed) {
        result.overflowed = true;
        if (!child.reaped) kill_and_reap(child);
    }
    if (!child.reaped) wait_for(child);
    const bool killed = result.timed_out || result.overflowed;
    result.status = killed || child.wait_status == -1 ? -1 : exit_status(child.wait_status);
    return result;
}

}  // namespace

Command cmd(std::string_view name) {
    {
        std::lock_guard lock(redirect_mutex);
        auto found = redirects().find(name);
        if (found != redirects().end()) return Command{found->second, {}};
    }
    auto path = detail::registered(name);
    if (!path) fail::programming_error(fmt::format("sysbin: no absolute path registered for '{}'", name));
    return Command{std::move(*path), {}};
}

std::expected<Output, std::string> run(const Command& command, std::chrono::milliseconds limit, std::size_t capture) {
    return run_following(command, limit, Further{}, capture);
}

std::expected<Output, std::string> run(const Command& command, std::chrono::milliseconds limit, const Further& further) {
    return run_following(command, limit, further, WHOLE_OUTPUT);
}

std::expected<void, std::string> start(const Command& command) {
    sweep_stranded();
    auto started = spawn(command, -1, -1);
    if (!started) return std::unexpected(errors::os_text(started.error()));
    reap_in_background(*started);
    return {};
}

namespace {

std::unexpected<std::string> not_for_root(std::string_view program, std::string_view why) {
    return std::unexpected(fmt::format("Quvel won't run {} as administrator: {}.", program, why));
}

// Why one step of a path would let someone other than root change what lies there: not
// root's, or writable by its group or by anyone (a link's own mode means nothing).
std::optional<std::string> others_can_change(const std::string& step) {
    struct stat status {};
    if (::lstat(step.c_str(), &status) != 0) return fmt::format("{} can't be checked ({})", step, errors::os_text(errno));
    if (status.st_uid != 0) return fmt::format("{} doesn't belong to the administrator", step);
    if (!S_ISLNK(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return fmt::format("others can change {}", step);
    return std::nullopt;
}

// The path and every folder above it, up to the root.
std::optional<std::string> others_can_change_chain(std::string path) {
    for (;;) {
        if (auto why = others_can_change(path)) return why;
        auto above = paths::parent(path);
        if (!above || *above == path) return std::nullopt;
        path = std::move(*above);
    }
}

}  // namespace

std::expected<void, std::string> root_may_run(std::string_view program) {
    const std::string path(program);
    if (!paths::is_absolute(path) || paths::has_nul(path) || paths::has_dotdot(path))
        return not_for_root(program, "it is not named by a plain absolute path");
    if (auto why = others_can_change_chain(path)) return not_for_root(program, *why);
    auto real = fs::open::real_path(path);
    if (!real) return not_for_root(program, errors::os_text(real.error()));
    if (auto why = others_can_change_chain(*real)) return not_for_root(program, *why);
    return {};
}

namespace testing {

void redirect(std::string_view name, std::string program) {
    if (!detail::registered(name)) {
        fail::programming_error(fmt::format("sysbin: no absolute path registered for '{}'", name));
    }
    std::lock_guard lock(redirect_mutex);
    redirects().insert_or_assign(std::string(name), std::move(program));
}

void cap_limits(std::chrono::milliseconds cap) { limit_cap_ms.store(cap.count() > 0 ? cap.count() : 1); }

void reset() {
    limit_cap_ms.store(0);
    std::lock_guard lock(redirect_mutex);
    redirects().clear();
}

}  // namespace testing

}  // namespace sysbin
