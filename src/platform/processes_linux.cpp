// Process facts from /proc, read through a descriptor of the process's own folder there: a
// folder of /proc stays bound to its process, so its files never describe a later one.
// Signals go through a pidfd, which names one process and never a reused id.
#include <fcntl.h>
// glibc 2.36's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "platform/processes.h"

namespace platform {
namespace {

constexpr unsigned long KERNEL_THREAD_FLAG = 0x00200000;  // PF_KTHREAD
constexpr std::string_view REPLACED = " (deleted)";

using files::Fd;

template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "PID (name) state ppid pgrp session tty tpgid flags ... starttime ...": the name may hold
// blanks and parentheses, so the fields are counted from the last ')'.
bool read_stat(std::string_view stat, ProcessFacts& facts) {
    auto close = stat.rfind(')');
    if (close == std::string_view::npos) return false;
    auto fields = text::words(stat.substr(close + 1));
    if (fields.size() < 20) return false;
    auto parent = number<std::int32_t>(fields[1]);
    auto flags = number<unsigned long>(fields[6]);
    auto start = number<std::uint64_t>(fields[19]);
    if (!parent || !flags || !start) return false;
    facts.parent = *parent;
    facts.kernel = (*flags & KERNEL_THREAD_FLAG) != 0;
    facts.start_time = *start;
    return true;
}

// "Uid:\treal\teffective\tsaved\tfilesystem"
std::optional<std::uint32_t> real_uid(std::string_view status) {
    for (std::size_t at = 0; at < status.size();) {
        auto end = status.find('\n', at);
        std::string_view line = status.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.starts_with("Uid:")) {
            auto ids = text::words(line.substr(4));
            return ids.empty() ? std::nullopt : number<std::uint32_t>(ids[0]);
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

// The program's path; empty for a kernel thread, a process that has ended, or where this user
// may not look (`closed`: the system refused to show it).
std::string executable_at(int folder, bool& closed) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlinkat(folder, "exe", buffer, sizeof buffer);
    closed = n < 0 && (errno == EACCES || errno == EPERM);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    // A program replaced on disk while it runs keeps its path, as ps shows it.
    if (path.ends_with(REPLACED)) path.resize(path.size() - REPLACED.size());
    return path;
}

std::optional<ProcessFacts> facts_at(std::int32_t pid, int folder) {
    ProcessFacts facts;
    facts.pid = pid;
    auto stat = files::read_regular_at(folder, "stat");
    auto status = files::read_regular_at(folder, "status");
    if (!stat || !status || !read_stat(*stat, facts)) return std::nullopt;
    auto uid = real_uid(*status);
    if (!uid) return std::nullopt;
    facts.uid = *uid;
    facts.executable = executable_at(folder, facts.program_closed);
    return facts;
}

Fd open_folder(std::int32_t pid) {
    std::string path = "/proc/" + std::to_string(pid);
    return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::optional<ProcessFacts> process_facts(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    Fd folder = open_folder(pid);
    if (!folder.valid()) return std::nullopt;
    return facts_at(pid, folder.get());
}

std::expected<Delivery, int> signal_checked(std::int32_t pid, int signal,
                                            const std::function<bool(const ProcessFacts&)>& allow) {
    if (pid <= 0) return Delivery::gone;
    Fd process(pidfd_open(pid, 0));
    if (process.get() < 0) {
        if (errno == ESRCH) return Delivery::gone;
        return std::unexpected(errno);
    }
    // Read after the pidfd was opened, then checked to be still alive: while it lives, no
    // other process can have taken its id, so these facts are its own.
    Fd folder = open_folder(pid);
    auto facts = folder.valid() ? facts_at(pid, folder.get()) : std::nullopt;
    if (pidfd_send_signal(process.get(), 0, nullptr, 0) != 0 && errno == ESRCH) return Delivery::gone;
    if (!facts) return Delivery::gone;
    if (!allow(*facts)) return Delivery::refused;
    if (pidfd_send_signal(process.get(), signal, nullptr, 0) == 0) return Delivery::delivered;
    if (errno == ESRCH) return Delivery::gone;
    if (errno == EPERM) return Delivery::not_permitted;
    return std::unexpected(errno);
}

}  // namespace platform
