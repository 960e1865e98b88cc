#pragma once
// What the stand-ins for macOS's system tools read of Linux: the kernel's own text files.
#include <limits.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/files.h"
#include "core/text.h"

namespace standin {

// The file's text; empty when it cannot be read.
inline std::string read_text(const std::string& path) { return files::read_regular(path).value_or(""); }

// The folder this program was started from; a path that cannot exist when it cannot be told.
inline std::string own_folder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "/nonexistent";
    std::string self(buffer, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/'));
}

// A file of the kernel's below /proc ("meminfo", "4242/stat"). A build for the tests may read
// a folder "proc" beside the program instead; the shipped programs have no switch for it.
inline std::string proc_file(std::string_view relative) {
#ifdef QUVEL_STANDIN_PROC_BESIDE_SELF
    return own_folder() + "/proc/" + std::string(relative);
#else
    return "/proc/" + std::string(relative);
#endif
}

// The same for the kernel's files below /sys ("devices/system/memory"), in a folder "sys"
// beside the program for such a build.
inline std::string sys_file(std::string_view relative) {
#ifdef QUVEL_STANDIN_PROC_BESIDE_SELF
    return own_folder() + "/sys/" + std::string(relative);
#else
    return "/sys/" + std::string(relative);
#endif
}

inline std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "Name:   value [kB]" lines (/proc/meminfo) or "name value" lines (/proc/vmstat), by name.
inline std::map<std::string, std::uint64_t, std::less<>> figures(std::string_view text) {
    std::map<std::string, std::uint64_t, std::less<>> result;
    for (auto line : text::lines(text)) {
        auto words = text::words(line);
        if (words.size() < 2) continue;
        std::string_view name = words[0];
        if (name.ends_with(':')) name.remove_suffix(1);
        if (auto value = number(words[1])) result.emplace(std::string(name), *value);
    }
    return result;
}

using Figures = std::map<std::string, std::uint64_t, std::less<>>;

inline std::uint64_t figure(const Figures& table, std::string_view name) {
    auto found = table.find(name);
    return found == table.end() ? 0 : found->second;
}

inline Figures meminfo() { return figures(read_text(proc_file("meminfo"))); }

inline std::uint64_t page_size() {
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

// A value of the os-release file: KEY=value, the value possibly in single or double quotes
// with backslash escapes. /etc/os-release, else /usr/lib/os-release, as the format asks.
inline std::optional<std::string> os_release(std::string_view key) {
    std::string text = read_text("/etc/os-release");
    if (text.empty()) text = read_text("/usr/lib/os-release");
    for (auto line : text::lines(text)) {
        line = text::trim(line);
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        std::string_view raw = line.substr(key.size() + 1);
        std::string value;
        char quote = !raw.empty() && (raw.front() == '"' || raw.front() == '\'') ? raw.front() : '\0';
        if (quote) raw.remove_prefix(1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (quote && raw[i] == quote) break;
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            value += raw[i];
        }
        return value;
    }
    return std::nullopt;
}

// Bytes as they go to standard output, all of them.
inline void put(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

inline int fail(std::string_view message, int status = 1) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    return status;
}

}  // namespace standin
