// `open` on Linux. Hands an https or mailto: address, or an existing file or folder, to the
// desktop's opener; "-R path" opens the folder that holds the path. A disk image is shown
// in the folder that holds it, as "-R" does: on a Mac opening one mounts it, and here no
// opener may mount or run it. An application named
// with "-a" and addresses only macOS understands (x-apple...) fail as an unknown application
// does on a Mac. The opener is the only program ever started, by its absolute path, with
// the target as one argument; nothing given on the command line is run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// How long the opener is given to tell that it failed.
#ifndef QUVEL_OPEN_GRACE_MS
#define QUVEL_OPEN_GRACE_MS 5000
#endif

namespace {

// The build may put the opener beside this program instead (its own tests do); the shipped
// program has no switch for it.
std::string opener() {
#ifdef QUVEL_OPEN_HANDLER_BESIDE_SELF
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/nonexistent/open");
    return self.substr(0, self.rfind('/')) + "/xdg-open";
#else
    return "/usr/bin/xdg-open";
#endif
}

void usage() {
    std::fprintf(stderr,
                 "Usage: open [-a <application>] [-R] [filenames]\n"
                 "Help: Open opens files from a shell.\n");
}

// RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
std::string scheme_of(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (i == 0 ? !letter : !(letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return {};
    }
    std::string scheme = text.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string base = cwd;
    return base + (base.back() == '/' ? "" : "/") + path;
}

std::string folder_holding(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto cut = trimmed.rfind('/');
    if (cut == std::string::npos || cut == 0) return "/";
    return trimmed.substr(0, cut);
}

// The kinds of file macOS mounts as a disk image when it is opened.
bool is_disk_image(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return false;
    std::string extension = path.substr(dot + 1);
    for (auto& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char* kind : {"dmg", "sparseimage", "sparsebundle", "iso", "cdr", "img"}) {
        if (extension == kind) return true;
    }
    return false;
}

bool exists(const std::string& path, bool follow) {
    struct stat st;
    return (follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0;
}

// Starts the opener and gives it a moment: an opener still running then has handed the
// target on (some stay until the application ends); one that ended tells how it went.
bool hand_over(const std::string& target) {
    std::string program = opener();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "open: %s: %s\n", program.c_str(), std::strerror(rc));
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QUVEL_OPEN_GRACE_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string application;
    bool reveal = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!operands.empty() || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            for (++i; i < argc; ++i) operands.push_back(argv[i]);
        } else if (arg == "-a") {
            if (i + 1 >= argc) {
                usage();
                return 1;
            }
            application = argv[++i];
        } else if (arg == "-R") {
            reveal = true;
        } else {
            std::fprintf(stderr, "open: invalid option -- '%s'\n", arg.c_str() + 1);
            usage();
            return 1;
        }
    }

    if (!application.empty()) {
        std::fprintf(stderr, "Unable to find application named '%s'\n", application.c_str());
        return 1;
    }
    if (operands.empty()) {
        usage();
        return 1;
    }

    // Every operand is checked before anything is opened.
    std::vector<std::string> targets;
    bool refused = false;
    for (const auto& operand : operands) {
        std::string scheme = reveal || operand.empty() || operand[0] == '/' ? std::string() : scheme_of(operand);
        if (!scheme.empty()) {
            if (scheme == "https" || scheme == "mailto") {
                targets.push_back(operand);
            } else {
                std::fprintf(stderr,
                             "No application knows how to open URL %s (Error Domain=NSOSStatusErrorDomain "
                             "Code=-10814 \"kLSApplicationNotFoundErr: E.g. no application claims the file\").\n",
                             operand.c_str());
                refused = true;
            }
            continue;
        }
        std::string path = absolute(operand);
        if (operand.empty() || !exists(path, !reveal)) {
            std::fprintf(stderr, "The file %s does not exist.\n", path.c_str());
            refused = true;
            continue;
        }
        targets.push_back(reveal || is_disk_image(path) ? folder_holding(path) : path);
    }
    if (refused) return 1;

    bool ok = true;
    for (const auto& target : targets) ok = hand_over(target) && ok;
    return ok ? 0 : 1;
}
