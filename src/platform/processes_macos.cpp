// Process facts from the kernel's process information (libproc). macOS has no descriptor
// for a process, so the facts are read again immediately before kill(2): the window in
// which the id could pass to another process is the time between two system calls.
#include <libproc.h>
#include <signal.h>
#include <sys/proc_info.h>

#include <cerrno>

#include "platform/processes.h"

namespace platform {

std::optional<ProcessFacts> process_facts(std::int32_t pid) {
    if (pid < 0) return std::nullopt;
    proc_bsdinfo info{};
    if (proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, sizeof info) != static_cast<int>(sizeof info)) {
        return std::nullopt;
    }
    ProcessFacts facts;
    facts.pid = pid;
    facts.start_time = static_cast<std::uint64_t>(info.pbi_start_tvsec) * 1'000'000 + info.pbi_start_tvusec;
    facts.uid = info.pbi_ruid;
    facts.parent = static_cast<std::int32_t>(info.pbi_ppid);
    // The kernel itself is process 0; macOS lists no threads of its own as processes.
    facts.kernel = pid == 0;
    char path[PROC_PIDPATHINFO_MAXSIZE];
    int length = proc_pidpath(pid, path, sizeof path);
    if (length > 0) facts.executable.assign(path, static_cast<std::size_t>(length));
    facts.program_closed = length <= 0 && (errno == EPERM || errno == EACCES);
    return facts;
}

std::expected<Delivery, int> signal_checked(std::int32_t pid, int signal,
                                            const std::function<bool(const ProcessFacts&)>& allow) {
    if (pid <= 0) return Delivery::gone;
    auto facts = process_facts(pid);
    if (!facts) return Delivery::gone;
    if (!allow(*facts)) return Delivery::refused;
    if (::kill(pid, signal) == 0) return Delivery::delivered;
    if (errno == ESRCH) return Delivery::gone;
    if (errno == EPERM) return Delivery::not_permitted;
    return std::unexpected(errno);
}

}  // namespace platform
