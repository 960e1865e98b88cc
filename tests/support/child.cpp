/*
 * Runs a test body in a forked child and carries the text it returns back to the parent through a
 * pipe. A child of root can first drop to nobody. The child always ends with _exit(0), so the
 * parent treats any other end as a failure. The parent reads until end of file before it waits, so
 * a long answer cannot leave the child stuck on a full pipe. The path helpers act only on paths
 * that begin with the run root.
 */
#include "support/child.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "support/temp_home.h"

namespace support {
namespace {


// Loops over partial writes and retries on EINTR. Any other error or a zero write ends the loop,
// leaving the answer cut short.
void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string in_child(const std::function<std::string()>& body, bool unprivileged) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Each side closes the end it does not use. With the child's write end held only by the
        // child, the parent's read sees end of file once the child exits.
        close(channel[0]);
        std::string answer;
        // Supplementary groups and the group go first; once setuid drops root, the process can no
        // longer change them.
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0)) {
            answer = "child failed: cannot drop to nobody";
        } else {
            try {
                answer = body();
            } catch (const std::exception& error) {
                answer = std::string("child failed: ") + error.what();
            } catch (...) {
                answer = "child failed: unknown exception";
            }
        }
        write_all(channel[1], answer);
        // _exit skips the exit handlers and stdio flushing the child inherited from the test
        // process.
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    // Retries on EINTR so the child is always reaped and its status read.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: ended abnormally";
    return answer;
}

void open_path_to_others(const std::string& path) {
    const std::string& root = run_root();
    if (path.compare(0, root.size(), root) != 0) throw std::runtime_error("outside the run root: " + path);
    // end starts at the root's length, so the root itself is the first folder, followed by each
    // prefix ending before a later '/', and finally the whole path. For root /r and path /r/a/b
    // the folders are /r, /r/a and /r/a/b.
    for (std::size_t end = root.size();; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        struct stat st;
        // Only directories change. Their existing bits, special bits included, are kept and 0755
        // is added. Failures of stat or chmod are ignored.
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) chmod(folder.c_str(), (st.st_mode & 07777) | 0755);
        if (end == std::string::npos) break;
    }
}

void hand_over(const std::string& path, unsigned id) {
    const std::string& root = run_root();
    if (path.compare(0, root.size(), root) != 0) throw std::runtime_error("outside the run root: " + path);
    // lchown changes a link itself and not its target; errors are ignored. The recursive iterator
    // does not descend through directory links, and any iteration error ends the walk.
    lchown(path.c_str(), id, id);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        lchown(it->path().c_str(), id, id);
}

}  // namespace support
