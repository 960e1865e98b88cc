// The fixture program every test installs under a tool's name; support/fixture_tool.h
// describes what it reads and writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "core/files.h"
#include "support/fixture_tool.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fixture_tool: %s: %s\n", what, std::strerror(errno));
    std::exit(125);
}

}  // namespace

// Names every file the program uses after its own absolute path: base.log, base.count and the
// answer files base.<kind>, base.<kind>.<call> and base.<kind>.args-<key>. It logs the call, then
// sleeps, writes, signals or exits as those files say.
int main(int argc, char** argv) {
    // argv[0] can be null when the program is started with an empty argument vector; it is then
    // treated as empty and refused below.
    std::string self = argv[0] ? argv[0] : "";
    auto cut = self.rfind('/');
    // A relative argv[0] would put the log and the answer files relative to the working directory,
    // so only an absolute path with a slash is accepted; cut serves only this check.
    if (self.empty() || self[0] != '/' || cut == std::string::npos) {
        std::fprintf(stderr, "fixture_tool: started without an absolute program path\n");
        return 125;
    }
    const std::string base = self;  // case folder joined with the tool's name

    // The log stays locked from before the count is read until after the record is written, so two
    // calls starting together read 0 and then 1 and are logged as calls 1 and 2, never both as 1.
    int log = open((base + ".log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log < 0) fail("cannot open the call log");
    while (flock(log, LOCK_EX) != 0) {
        if (errno != EINTR) fail("cannot lock the call log");
    }
    unsigned long call = 1;
    if (auto count = files::read_regular(base + ".count")) call = std::strtoul(count->c_str(), nullptr, 10) + 1;
    // Each argument is logged as its byte length on one line, then its bytes, so empty arguments
    // and arguments holding newlines read back unchanged: "a b" and "" give "3\na b\n0\n\n".
    std::string record = "call " + std::to_string(call) + " pid " + std::to_string(getpid()) + " argc " +
                         std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) {
        record += std::to_string(std::strlen(argv[i])) + "\n";
        record += argv[i];
        record += "\n";
    }
    std::string count_text = std::to_string(call);
    // The new count is written while the lock is still held; written after the unlock, a
    // concurrent call could read the old count.
    int counter = open((base + ".count").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (counter < 0 || !files::write_all(counter, count_text)) fail("cannot count the call");
    close(counter);
    if (!files::write_all(log, record)) fail("cannot write the call log");
    close(log);  // also releases the lock

    // Looks for an answer by exact arguments first, then by call number, then the plain file: with
    // base.out.2 and base.out present, call 2 prints the first and calls 1 and 3 print the second.
    const std::string key = support::arguments_key(std::vector<std::string>(argv + 1, argv + argc));
    auto answer = [&](const char* kind) {
        if (auto matched = files::read_regular(base + "." + kind + ".args-" + key)) return matched;
        if (auto numbered = files::read_regular(base + "." + kind + "." + std::to_string(call))) return numbered;
        return files::read_regular(base + "." + kind);
    };

    // The delay comes before any output, so a caller's time limit runs out while nothing has been
    // written.
    if (auto delay = answer("delay_ms")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoll(delay->c_str(), nullptr, 10)));
    }

    std::string out = answer("out").value_or(""), err = answer("err").value_or("");
    // The two streams are written in alternating 16 KiB pieces. A caller that drains one pipe to
    // its end before reading the other then blocks once the other pipe fills.
    constexpr std::size_t PIECE = 16 * 1024;
    std::size_t out_pos = 0, err_pos = 0;
    bool out_ok = true, err_ok = true;
    // A stream whose write fails is no longer written, while the other goes on; the loop ends when
    // each stream is finished or has failed.
    while ((out_ok && out_pos < out.size()) || (err_ok && err_pos < err.size())) {
        if (out_ok && out_pos < out.size()) {
            std::size_t n = std::min(PIECE, out.size() - out_pos);
            out_ok = files::write_all(1, std::string_view(out).substr(out_pos, n));
            out_pos += n;
        }
        if (err_ok && err_pos < err.size()) {
            std::size_t n = std::min(PIECE, err.size() - err_pos);
            err_ok = files::write_all(2, std::string_view(err).substr(err_pos, n));
            err_pos += n;
        }
    }

    // The default action is restored before raising, so the process ends by that signal after its
    // output, and the status answer is not reached.
    if (auto sig = answer("signal")) {
        int number = std::atoi(sig->c_str());
        signal(number, SIG_DFL);
        raise(number);
    }
    if (auto status = answer("status")) return std::atoi(status->c_str());
    return 0;
}
