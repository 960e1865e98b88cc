#pragma once
// What each platform's tool table supplies to the registry in sysbin.cpp.
#include <spawn.h>

#include <optional>
#include <string>
#include <string_view>

namespace sysbin::detail {

// The absolute path registered for the tool, or nothing when the name is not in the table.
std::optional<std::string> registered(std::string_view name);

// Makes the child close every descriptor above standard error before the program starts.
// Answers 0 or an error number.
int close_other_descriptors(posix_spawn_file_actions_t& actions, short& flags);

// A pipe whose two ends are closed on exec. Answers 0 or an error number.
int open_pipe(int (&fds)[2]);

}  // namespace sysbin::detail
