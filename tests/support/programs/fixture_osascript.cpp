// A fixture `osascript` for the administrator prompt and Finder. It logs its call like
// fixture_tool (so support::FixtureTool reads it), then answers by the mode in
// D/osascript.mode:
//   approve      an administrator script's commands run through /bin/sh -c as the calling
//                user (the Trash removal's runs built from its arguments exactly as the
//                script builds them, one after another, where they may make mount
//                namespaces); Finder's script reports success without moving anything
//   swap-trash   as approve, but first the home folder's .Trash is moved aside to
//                .Trash-moved and replaced by a link to the home's Documents, as a process of
//                the user could while the password prompt is up
//   cancel       "User canceled. (-128)", as when the password prompt is dismissed
//   deny         a refusal of the prompt with a code of its own
//   finder-fail  every script fails as when Apple Events to Finder are not allowed
//   finder-move  Finder's script moves the item into the home folder's .Trash as Finder does
//                on a name clash: always under a name of its own, "{name} moved"
// After approved commands, D/osascript.err (and D/osascript.status, default 1) make osascript
// report that failure anyway, the runs' reports after it. D/osascript.refuse-run holds the
// number (from 1) of a run whose prompt is refused after the runs before it ran; its error
// carries the reports of the runs before it, as the script hands them on. D/osascript.vanish names an entry the
// fixture removes first, in every mode, as another process could while the password prompt
// is up; D/osascript.rename ("from" and "to" on two lines, any number of such pairs) the
// renames it makes then, in order, each replacing what is at "to"; D/osascript.mount ("source"
// and "target" on two lines) a bind mount it makes after them, where it may mount (a test's own
// mount namespace). D/osascript.race holds actions, one a line, that a racer process of the
// calling user repeats in a loop from right before the runs until they have ended, as another
// process of the user could: "exchange" A B, a tab before each (renameat2 with
// RENAME_EXCHANGE), or "occupy" PATH (mkdir). With D/osascript.hold ("before" or "after"),
// the fixture holds before the runs or after them, until the test releases it: it opens the
// FIFO D/osascript.held for writing (so the test learns it holds), then D/osascript.release
// for reading, and reads it to its end.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "scripts.h"

namespace {

void write_file_at(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)files::write_all(fd, bytes);
    close(fd);
}


void log_call(const std::string& base, int argc, char** argv) {
    int log = open((base + ".log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (log < 0) return;
    while (flock(log, LOCK_EX) != 0 && errno == EINTR) {
    }
    unsigned long call = 1;
    if (auto count = files::read_regular(base + ".count")) call = std::strtoul(count->c_str(), nullptr, 10) + 1;
    std::string record = "call " + std::to_string(call) + " pid " + std::to_string(getpid()) + " argc " +
                         std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) {
        record += std::to_string(std::strlen(argv[i])) + "\n" + argv[i] + "\n";
    }
    write_file_at(base + ".count", std::to_string(call));
    if (write(log, record.data(), record.size()) < 0) {
    }
    close(log);
}

// Everything readable from `fd` until its end.
std::string read_all(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool write_to(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return whole;
}

// Root's removal sets the Trash's mounts aside in a mount namespace of its own, which only a
// process that may administer its mounts can make: a test that runs as another user gets a
// user namespace of its own first, where its user is root, keeping what a program run there
// may do. That root still may do nothing to a file of another user's.
void may_make_mount_namespaces() {
    if (geteuid() == 0) return;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER) != 0) return;
    write_to("/proc/self/setgroups", "deny");
    write_to("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    write_to("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Runs the command through /bin/sh -c; answers its exit status, standard output (its last
// line end dropped, as `do shell script` drops it) and standard error. The output is read
// after the command ends: a run prints one short line.
int run_shell(const std::string& command, std::string& out, std::string& err) {
    int err_fds[2];
    if (pipe(err_fds) != 0) return 125;
    FILE* out_file = tmpfile();
    if (!out_file) return 125;
    pid_t pid = fork();
    if (pid == 0) {
        may_make_mount_namespaces();
        dup2(fileno(out_file), 1);
        dup2(err_fds[1], 2);
        close(err_fds[0]);
        close(err_fds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err_fds[1]);
    err = read_all(err_fds[0]);
    close(err_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    lseek(fileno(out_file), 0, SEEK_SET);
    out = read_all(fileno(out_file));
    fclose(out_file);
    if (out.ends_with('\n')) out.pop_back();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The racer's actions, each a line's words parted by tabs.
std::vector<std::vector<std::string>> race_actions(const std::string& base) {
    std::vector<std::vector<std::string>> actions;
    for (const auto& line : lines_of(files::read_regular(base + ".race").value_or(""))) {
        std::vector<std::string> words;
        for (std::size_t at = 0; at <= line.size();) {
            const std::size_t end = std::min(line.find('\t', at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        actions.push_back(std::move(words));
    }
    return actions;
}

// Starts the racer, when there are actions; answers its process id, or 0.
pid_t start_racer(const std::string& base) {
    const auto actions = race_actions(base);
    if (actions.empty()) return 0;
    pid_t pid = fork();
    if (pid != 0) return pid < 0 ? 0 : pid;
    for (;;) {
        for (const auto& action : actions) {
            if (action.size() == 3 && action[0] == "exchange") {
                renameat2(AT_FDCWD, action[1].c_str(), AT_FDCWD, action[2].c_str(), RENAME_EXCHANGE);
            } else if (action.size() == 2 && action[0] == "occupy") {
                mkdir(action[1].c_str(), 0755);
            }
        }
        sched_yield();
    }
}

void stop_racer(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Holds here when the test asked for it at `when`, until it releases the fixture.
void hold(const std::string& base, const std::string& when) {
    if (files::read_regular(base + ".hold").value_or("") != when) return;
    int held = open((base + ".held").c_str(), O_WRONLY | O_CLOEXEC);
    if (held >= 0) close(held);
    int release = open((base + ".release").c_str(), O_RDONLY | O_CLOEXEC);
    if (release < 0) return;
    (void)read_all(release);
    close(release);
}

int fail(const std::string& source, const std::string& message) {
    std::fprintf(stderr, "0:%zu: execution error: %s\n", source.size(), message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = argv[0];
    log_call(base, argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto invocation = scripts::read_invocation(args);
    if (!invocation) return fail("", "no script");
    const std::string& source = invocation->source;
    auto command = scripts::admin_command(source);
    std::optional<std::vector<std::string>> commands;
    if (command) commands = std::vector<std::string>{*command};
    if (source == scripts::trash_removal_source())
        commands = scripts::trash_removal_commands(invocation->arguments);
    std::string mode = files::read_regular(base + ".mode").value_or("approve");
    if (auto vanish = files::read_regular(base + ".vanish")) {
        std::error_code ignored;
        std::filesystem::remove_all(*vanish, ignored);
    }
    if (auto renames = files::read_regular(base + ".rename")) {
        const std::vector<std::string> lines = lines_of(*renames);
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            if (rename(lines[i].c_str(), lines[i + 1].c_str()) != 0) return fail(source, "the fixture could not rename (1)");
        }
    }
    if (auto bind = files::read_regular(base + ".mount")) {
        const std::size_t cut = bind->find('\n');
        if (cut == std::string::npos ||
            mount(bind->substr(0, cut).c_str(), bind->substr(cut + 1).c_str(), nullptr, MS_BIND, nullptr) != 0)
            return fail(source, "the fixture could not mount (1)");
    }
    if (mode == "cancel") return fail(source, "User canceled. (-128)");
    if (mode == "deny") return fail(source, "The administrator user name or password was incorrect. (-60005)");
    if (mode == "finder-fail") return fail(source, "Not authorized to send Apple events to Finder. (-1743)");
    if (source == scripts::finder_trash_source()) {
        if (mode != "finder-move") return 0;
        const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        const std::string& path = invocation->arguments.empty() ? home : invocation->arguments.front();
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (home.empty() || rename(path.c_str(), (home + "/.Trash/" + name + " moved").c_str()) != 0)
            return fail(source, "Finder could not move it. (-10000)");
        return 0;
    }
    if (!commands) return fail(source, "A script this fixture does not know. (-2741)");
    if (mode == "swap-trash") {
        const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        if (home.empty() || rename((home + "/.Trash").c_str(), (home + "/.Trash-moved").c_str()) != 0 ||
            symlink((home + "/Documents").c_str(), (home + "/.Trash").c_str()) != 0)
            return fail(source, "the fixture could not swap the Trash (1)");
    }
    const long refused = std::atol(files::read_regular(base + ".refuse-run").value_or("0").c_str());
    hold(base, "before");
    std::string result;
    const pid_t racer = start_racer(base);
    for (std::size_t run = 0; run < commands->size(); ++run) {
        const std::string earlier = result.empty() ? "" : "\n" + result;
        if (static_cast<long>(run) + 1 == refused) {
            stop_racer(racer);
            hold(base, "after");
            return fail(source, "User canceled." + earlier + " (-128)");
        }
        std::string out, err;
        int status = run_shell((*commands)[run], out, err);
        if (status != 0) {
            stop_racer(racer);
            hold(base, "after");
            return fail(source, std::string(text::trim(err)) + earlier + " (" + std::to_string(status) + ")");
        }
        if (!result.empty()) result += '\n';
        result += out;
    }
    stop_racer(racer);
    hold(base, "after");
    // A failure reported anyway carries the runs' reports after it, as the script's error
    // carries those of the runs before a failed one.
    if (auto reported = files::read_regular(base + ".err")) {
        std::fputs(reported->c_str(), stderr);
        if (source == scripts::trash_removal_source()) std::fprintf(stderr, "\n%s\n", result.c_str());
        return std::atoi(files::read_regular(base + ".status").value_or("1").c_str());
    }
    // The removal script returns what its runs printed.
    if (source == scripts::trash_removal_source()) std::printf("%s\n", result.c_str());
    return 0;
}
