#pragma once
// Every external program the program runs: started by absolute path from one table per
// platform, with an argument vector, never through a shell or the search path.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sysbin {

struct Command {
    std::string program;  // absolute path
    std::vector<std::string> args;

    Command& arg(std::string value) {
        args.push_back(std::move(value));
        return *this;
    }
};

// A new command for the registered tool, with no arguments. A name that is not in the
// table is a programming error ("sysbin: no absolute path registered for '{}'").
Command cmd(std::string_view name);

struct Output {
    int status = -1;          // exit status; -1 when the program was ended by a signal
    bool timed_out = false;   // the time limit ran out and the program was killed
    bool overflowed = false;  // an output passed the capture limit and the program was killed
    std::string out;          // standard output, raw bytes
    std::string err;          // standard error, raw bytes

    // Ended on its own with status 0, every byte it wrote captured.
    bool success() const { return !timed_out && !overflowed && status == 0; }
};

inline constexpr std::chrono::milliseconds DEFAULT_LIMIT{60'000};
// Capture without a bound: the caller trusts the program's output to be of a reasonable size.
inline constexpr std::size_t WHOLE_OUTPUT = SIZE_MAX;
// What a single value read from a tool may print (a word, a file name or a path, with the
// line and blanks around it): anything longer is no value of that kind.
inline constexpr std::size_t VALUE_CAPTURE = 4096;

// Runs the command to completion (standard input from /dev/null, both outputs captured)
// and answers its output, or the system's error text when it cannot be started. A program
// still running when `limit` ends is killed and reaped, and answers `timed_out`. One that
// writes more than `capture` bytes to either output is killed and reaped as soon as it does,
// answers `overflowed`, and keeps at most `capture` bytes of each.
std::expected<Output, std::string> run(const Command& command, std::chrono::milliseconds limit = DEFAULT_LIMIT,
                                       std::size_t capture = WHOLE_OUTPUT);

// Whether to go on waiting when a limit has ended: how much longer, or nothing to stop.
using Further = std::function<std::optional<std::chrono::milliseconds>()>;
// The same, where `further` is asked each time the limit ends, and the program is killed only
// when it answers nothing.
std::expected<Output, std::string> run(const Command& command, std::chrono::milliseconds limit, const Further& further);

// Starts the command and does not wait for it; it is reaped in the background when it ends.
// Answers the system's error text when it cannot be started.
std::expected<void, std::string> start(const Command& command);

// Whether a command run as administrator may name `program`: an absolute path whose file,
// and every folder above it (as written and where it really lies), is owned by root and
// writable by no one else, so nobody but root can change what root runs. Answers the
// user's sentence when not.
std::expected<void, std::string> root_may_run(std::string_view program);

// Test-only: points a tool name at another program (a fixture), or undoes all redirections.
namespace testing {
void redirect(std::string_view name, std::string program);
// Caps every time limit `run` is given, so a test meets a caller's timeout at once; undone
// by `reset`.
void cap_limits(std::chrono::milliseconds cap);
void reset();
}  // namespace testing

}  // namespace sysbin
