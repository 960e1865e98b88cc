/*
 * Runs a tool under a time limit and answers its standard output as text, or empty text.
 */
#include "stats/tool_output.h"

#include "core/text.h"

namespace stats {

std::string tool_output(const sysbin::Command& command, std::chrono::milliseconds limit) {
    auto output = sysbin::run(command, limit);
    if (!output || output->timed_out) return {};
    return text::lossy(output->out);
}

}  // namespace stats
