#pragma once
// How long a test waits for something the system does: a process to start, end or hold its
// memory, a job to send its event, a tool to be called. Such a wait ends as soon as what it
// waits for happens, so only a failure pays for the limit, which leaves room for a machine
// four times busier than its cores (the suite beside a parallel build, CI on two cores).
#include <chrono>

namespace support {

inline constexpr std::chrono::milliseconds SYSTEM_WAIT{120'000};

}  // namespace support
