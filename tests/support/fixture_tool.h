#pragma once
// The fixture-program protocol: how a test stands in for an external tool.
//
// A test installs the fixture program (build/tests/programs/fixture_tool) under the tool's
// name in a case folder and points the tool registry at it (sysbin::testing::redirect). The
// program learns its case folder and name from its own path, so one binary serves every
// tool. For tool N in case folder D, each run:
//   1. appends one record to D/N.log (argument vector and pid) and counts the call in
//      D/N.count, under a lock, before anything else (a call that later times out is logged);
//   2. waits D/N.delay_ms milliseconds;
//   3. writes D/N.out to standard output and D/N.err to standard error, interleaved in
//      small pieces (a caller must drain both streams at once);
//   4. ends by the signal in D/N.signal, else with the exit status in D/N.status (default 0).
// Every file is optional. D/N.<file>.K, with K the 1-based call number, answers call K in
// place of D/N.<file>, so one tool can answer its first and second call differently; and
// D/N.<file>.args-H, with H the arguments' key below, answers every call with exactly those
// arguments ahead of both (for readings that run side by side, in no fixed order).
//
//     support::TempHome home;
//     support::FixtureTool tmutil("tmutil");           // registry's "tmutil" -> the fixture
//     tmutil.set_stdout("com.apple.TimeMachine.2024-01-01-000000.local\n")
//           .set_status(1, 2);                         // the second call fails
//     ... code under test ...
//     EXPECT_EQ(tmutil.calls(), (support::FixtureTool::Calls{{"listlocalsnapshots", "/"}}));
//
// The test harness undoes every redirection after each test.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "support/waits.h"

namespace support {

class FixtureTool {
public:
    using Calls = std::vector<std::vector<std::string>>;
    enum class Registry { redirect, leave };

    // Installs the fixture as `name` in a fresh case folder below the run root (removed
    // again with this object) and, unless told to leave it, points the registry's `name`
    // at it (a name the registry does not know is then a programming error).
    explicit FixtureTool(std::string_view name, Registry registry = Registry::redirect);
    // The same in a given case folder (created when missing, never removed), for a tool
    // some code finds at a fixed place.
    FixtureTool(std::string_view name, std::string folder, Registry registry);
    ~FixtureTool();
    FixtureTool(const FixtureTool&) = delete;
    FixtureTool& operator=(const FixtureTool&) = delete;

    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }
    // The installed program: the case folder joined with the name.
    const std::string& path() const { return path_; }

    // What to answer; `call` 0 means every call without an answer of its own, K >= 1 the
    // K-th call only.
    FixtureTool& set_stdout(std::string_view bytes, int call = 0);
    FixtureTool& set_stderr(std::string_view bytes, int call = 0);
    FixtureTool& set_status(int status, int call = 0);
    FixtureTool& set_delay(std::chrono::milliseconds delay, int call = 0);
    FixtureTool& set_signal(int signal, int call = 0);
    // Standard output for every call with exactly these arguments.
    FixtureTool& set_stdout_for(const std::vector<std::string>& args, std::string_view bytes);

    // The argument vectors of the calls so far (without the program path), in call order.
    Calls calls() const;
    // The process ids of the calls so far, in call order.
    std::vector<pid_t> pids() const;
    std::size_t call_count() const { return pids().size(); }
    // Waits until at least `count` calls are logged (for programs started and not waited
    // for); false when the time ran out.
    bool wait_for_calls(std::size_t count, std::chrono::milliseconds timeout = SYSTEM_WAIT) const;

private:
    void install(std::string_view name, Registry registry);
    void write(std::string_view file, int call, std::string_view bytes) const;

    std::string name_, folder_, path_;
    bool owns_folder_ = false;
};

// The arguments as one file-name part: each byte in two hex digits, the arguments apart by "-".
inline std::string arguments_key(const std::vector<std::string>& args) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string key;
    for (const auto& arg : args) {
        if (!key.empty()) key += '-';
        for (unsigned char byte : arg) {
            key += DIGITS[byte >> 4];
            key += DIGITS[byte & 15];
        }
    }
    return key;
}

// Points the registry's `name` at a program that does not exist, so the caller's
// "cannot be started" branch runs. Answers that path.
std::string redirect_to_missing(std::string_view name);

// The built fixture program.
std::string fixture_program();

}  // namespace support
