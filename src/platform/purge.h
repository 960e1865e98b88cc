#pragma once
// What the administrator runs to release cached file data: one fixed shell command of the
// system's own programs, and every program it names, so each can be checked before the
// password prompt.
#include <span>
#include <string_view>

namespace platform {

struct PurgeCommand {
    std::string_view line;                       // the shell command root runs
    std::span<const std::string_view> programs;  // every program it names, the shell first
};

PurgeCommand purge_command();

}  // namespace platform
