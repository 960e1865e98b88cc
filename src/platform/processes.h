#pragma once
// Who a running process is (when it started, the program it runs, its owner and parent), and
// a signal sent only after those facts were read about the very process that receives it.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct ProcessFacts {
    std::int32_t pid = 0;
    // Linux: clock ticks after boot; macOS: microseconds since 1970. Only ever compared with
    // a value read on the same machine.
    std::uint64_t start_time = 0;
    std::string executable;  // raw bytes; empty when it cannot be read
    std::uint32_t uid = 0;   // the real user id
    std::int32_t parent = 0;
    bool kernel = false;  // a kernel thread: no program of its own
    bool program_closed = false;  // it runs a program, but this user may not read which

    bool operator==(const ProcessFacts&) const = default;
};

// Nothing when no process has that id, or its facts cannot be read.
std::optional<ProcessFacts> process_facts(std::int32_t pid);

enum class Delivery {
    delivered,      // the process received the signal
    refused,        // `allow` said no: nothing was sent
    gone,           // no process has that id any more
    not_permitted,  // the system would not let this program signal it
};

// Reads the facts of the process with this id, asks `allow` about them and sends `signal`
// only when it agrees, to that same process: on Linux through a pidfd opened before the
// facts are read; on macOS the facts are read immediately before kill(2). Answers the
// system's error number when the process could not be reached for another reason.
std::expected<Delivery, int> signal_checked(std::int32_t pid, int signal,
                                            const std::function<bool(const ProcessFacts&)>& allow);

}  // namespace platform
