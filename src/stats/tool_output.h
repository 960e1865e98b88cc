#pragma once
// How the system figures read a tool: its standard output as text, nothing else.
#include <chrono>
#include <string>

#include "sysbin.h"

namespace stats {

// These run on the main thread; a tool that hangs must not hold the window for long. The
// monitor's figures, asked again every few seconds, give a tool less (monitor/readings.h).
inline constexpr std::chrono::milliseconds TOOL_LIMIT{10'000};

// The tool's standard output with invalid UTF-8 replaced. Its exit status is not looked at;
// a tool that cannot be started or runs out of time gives the empty text.
std::string tool_output(const sysbin::Command& command, std::chrono::milliseconds limit = TOOL_LIMIT);

}  // namespace stats
