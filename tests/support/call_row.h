#pragma once
// Calls a row of the command table the way the bridge does and waits for its answer: rows
// that run as tasks answer from another thread.
#include <string_view>

#include "commands/dispatch.h"

namespace support {

// The row's answer; a failed expectation and "no answer" when none came within SYSTEM_WAIT.
commands::Outcome call_row(shell::App& app, std::string_view name, const Json& args = Json::object());

}  // namespace support
