#include "menubar/mem/actions.h"

#include <fmt/format.h>
#include <unistd.h>

#include <thread>

#include "clean/scripts.h"
#include "menubar/mem/mem.h"
#include "sysbin.h"

namespace menubar::mem {

std::expected<std::uint64_t, std::string> purge_memory() {
    auto before = vm_stat_bytes("File-backed pages");
    // The same administrator path as the Trash deletion: one fixed shell command.
    auto prompt = sysbin::cmd("osascript").arg("-e").arg(clean::scripts::admin_source(PURGE_COMMAND));
    auto output = sysbin::run(prompt, PROMPT_LIMIT);
    if (!output) return std::unexpected(output.error());
    if (!output->success()) return std::unexpected(std::string("Cancelled. Nothing was changed."));
    std::this_thread::sleep_for(SETTLE);
    auto after = vm_stat_bytes("File-backed pages");
    if (!before || !after || *before < *after) return 0;
    return *before - *after;
}

std::expected<void, std::string> quit_app(std::int32_t pid) {
    if (pid < 2) return std::unexpected(std::string("That is not a process Quvel will signal."));
    if (pid == getpid()) return std::unexpected(std::string("Quvel will not quit itself from here."));
    auto started = sysbin::start(sysbin::cmd("kill").arg("-TERM").arg(std::to_string(pid)));
    if (!started) return std::unexpected(fmt::format("Could not quit that app: {}", started.error()));
    return {};
}

void open_activity_monitor() {
    // Nothing to tell the user when it does not open: the panel's link simply does nothing.
    (void)sysbin::start(sysbin::cmd("open").arg("-a").arg("Activity Monitor"));
}

}  // namespace menubar::mem
