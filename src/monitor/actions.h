#pragma once
// What the panel and the health screens may do: release cached file data after macOS asks
// for an administrator's password, ask one listed process to quit, and open Activity Monitor.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "monitor/process_groups.h"
#include "platform/purge.h"

namespace monitor {

// How long the system is given to settle before the file-backed memory is read again.
inline constexpr std::chrono::milliseconds SETTLE{700};

// Bytes of file-backed memory released (0 when it did not drop or a reading is missing),
// or "Cancelled. Nothing was changed." when the prompt was cancelled or the purge failed.
// Right before the prompt every program the command names must be one only root can change
// (sysbin::root_may_run); otherwise its sentence is the answer and nothing runs as root.
std::expected<std::uint64_t, std::string> purge_memory(const platform::PurgeCommand& command);
// The same with this system's own command.
std::expected<std::uint64_t, std::string> purge_memory();

// Sends SIGTERM to the process listed, and only to it: right before the signal the id must
// still name the process that started at that time from that program, owned by this user,
// neither this program nor one of its own. Success means the signal was delivered; anything
// else is a sentence and nothing is sent.
std::expected<void, std::string> quit_app(const ProcessIdentity& listed);

// Opens Activity Monitor, not waited for; a failure to start is ignored.
void open_activity_monitor();

}  // namespace monitor
