#include "monitor/actions.h"

#include <fmt/format.h>
#include <signal.h>

#include <thread>

#include "core/errors.h"
#include "monitor/readings.h"
#include "platform/processes.h"
#include "scripts.h"
#include "sysbin.h"

namespace monitor {
namespace {

std::unexpected<std::string> refused(std::string_view sentence) { return std::unexpected(std::string(sentence)); }

}  // namespace

std::expected<std::uint64_t, std::string> purge_memory(const platform::PurgeCommand& command) {
    auto before = vm_stat_bytes("File-backed pages");
    // One fixed command and nothing from outside; root runs it only when nobody else could
    // have changed a program it names.
    for (std::string_view program : command.programs) {
        if (auto allowed = sysbin::root_may_run(program); !allowed) return std::unexpected(allowed.error());
    }
    auto prompt = sysbin::cmd("osascript").arg("-e").arg(scripts::admin_source(command.line));
    auto output = sysbin::run(prompt, scripts::PROMPT_LIMIT);
    if (!output) return std::unexpected(output.error());
    if (!output->success()) return std::unexpected(std::string("Cancelled. Nothing was changed."));
    std::this_thread::sleep_for(SETTLE);
    auto after = vm_stat_bytes("File-backed pages");
    if (!before || !after || *before < *after) return 0;
    return *before - *after;
}

std::expected<std::uint64_t, std::string> purge_memory() { return purge_memory(platform::purge_command()); }

std::expected<void, std::string> quit_app(const ProcessIdentity& listed) {
    if (listed.pid < 2 || listed.executable.empty()) return refused(NOT_SIGNALLED);
    const Asker asker = this_program();
    if (listed.pid == asker.pid) return refused(ITSELF);
    std::string refusal_text;
    auto delivery = platform::signal_checked(listed.pid, SIGTERM, [&](const platform::ProcessFacts& now) {
        // Another user's program cannot be read here: once the start time shows the listed
        // process still runs, its owner is judged before its program.
        if (now.start_time != listed.start_time) {
            refusal_text = ALREADY_QUIT;
        } else if (auto why = refusal(now, asker)) {
            refusal_text = std::move(*why);
        } else if (now.program_closed) {
            // Still running and the user's own, but its program is closed to this user (it
            // was started from a file it may only run): it cannot be told from another.
            refusal_text = UNREADABLE_PROGRAM;
        } else if (!same_process(listed, now)) {
            refusal_text = ALREADY_QUIT;
        }
        return refusal_text.empty();
    });
    if (!delivery) return std::unexpected(fmt::format("Could not quit that app: {}", errors::os_text(delivery.error())));
    switch (*delivery) {
        case platform::Delivery::delivered: return {};
        case platform::Delivery::refused: return std::unexpected(refusal_text);
        case platform::Delivery::gone: return refused(ALREADY_QUIT);
        case platform::Delivery::not_permitted: return refused(NOT_YOURS);
    }
    return refused(NOT_SIGNALLED);
}

void open_activity_monitor() {
    // Nothing to tell the user when it does not open: the panel's link simply does nothing.
    (void)sysbin::start(sysbin::cmd("open").arg("-a").arg("Activity Monitor"));
}

}  // namespace monitor
