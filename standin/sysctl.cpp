// `sysctl` on Linux, for the variables the program reads, each answered in macOS's format
// from Linux's own figures:
//   hw.memsize                            bytes of installed memory: the online memory
//                                         blocks, else the firmware's table of memory
//                                         devices where it is readable, else the memory the
//                                         kernel manages (MemTotal, which leaves out what
//                                         the firmware and the kernel reserve)
//   hw.ncpu                               processors online
//   hw.model                              the firmware's product name (DMI, else device tree)
//   machdep.cpu.brand_string              the processor's model name (/proc/cpuinfo)
//   vm.swapusage                          "total = 2048.00M  used = 1024.50M  free = 1023.50M  "
//   vm.loadavg                            "{ 0.52 0.41 0.37 }"
//   kern.memorystatus_vm_pressure_level   1 normal, 2 warning, 4 critical, from the kernel's
//                                         memory stall figures, else from available memory
// Any other name, or one of these with no data here, is an unknown oid; setting a value is
// refused as for a read-only variable; "-n" is the only option.
#include <dirent.h>
#include <fmt/format.h>

#include <cstdint>
#include <functional>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "usage: sysctl [-bdehiNnoqx] name[=value] ...\n"
    "       sysctl [-bdehNnoqx] -a\n";

using Reader = std::function<std::optional<std::string>()>;

// The kernel's memory blocks: each one "online" is installed memory in use.
std::optional<std::uint64_t> online_blocks() {
    const std::string folder = standin::sys_file("devices/system/memory");
    std::uint64_t block = 0;
    std::string size_text(text::trim(standin::read_text(folder + "/block_size_bytes")));
    auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), block, 16);
    if (size_text.empty() || error != std::errc() || end != size_text.data() + size_text.size() || block == 0) {
        return std::nullopt;
    }
    std::uint64_t online = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string_view name = entry->d_name;
            if (!name.starts_with("memory") || !standin::number(name.substr(6))) continue;
            if (text::trim(standin::read_text(folder + "/" + std::string(name) + "/online")) == "1") ++online;
        }
        closedir(dir);
    }
    if (online == 0 || online > UINT64_MAX / block) return std::nullopt;
    return online * block;
}

std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The firmware's SMBIOS table (readable by root only): the sizes of its memory devices
// (type 17), in MiB, or in KiB when the top bit says so, or in the extended field.
std::optional<std::uint64_t> firmware_memory() {
    const std::string table = standin::read_text(standin::sys_file("firmware/dmi/tables/DMI"));
    std::uint64_t total = 0;
    std::size_t at = 0;
    while (at + 4 <= table.size()) {
        auto type = static_cast<unsigned char>(table[at]);
        std::size_t length = static_cast<unsigned char>(table[at + 1]);
        if (type == 127 || length < 4 || at + length > table.size()) break;
        if (type == 17 && length >= 0x0e) {
            std::uint64_t size = little_endian(table, at + 0x0c, 2);
            if (size == 0x7fff && length >= 0x20) {
                total += (little_endian(table, at + 0x1c, 4) & 0x7fffffff) << 20;
            } else if (size != 0 && size != 0xffff) {
                total += size & 0x8000 ? (size & 0x7fff) << 10 : size << 20;
            }
        }
        // The structure's strings follow it, ended by two NUL bytes.
        std::size_t strings = table.find(std::string_view("\0\0", 2), at + length);
        if (strings == std::string::npos) break;
        at = strings + 2;
    }
    if (total == 0) return std::nullopt;
    return total;
}

std::optional<std::string> memsize() {
    if (auto installed = online_blocks().or_else(firmware_memory)) return std::to_string(*installed);
    auto total = standin::figure(standin::meminfo(), "MemTotal");
    if (total == 0) return std::nullopt;
    return std::to_string(total * 1024);
}

std::optional<std::string> ncpu() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online <= 0) return std::nullopt;
    return std::to_string(online);
}

std::optional<std::string> first_line_of(const std::string& path) {
    std::string text = standin::read_text(path);
    // Device-tree strings end in a NUL byte.
    std::string_view line = text::trim(std::string_view(text).substr(0, text.find_first_of(std::string("\n\0", 2))));
    if (line.empty()) return std::nullopt;
    return std::string(line);
}

std::optional<std::string> model() {
    if (auto name = first_line_of("/sys/class/dmi/id/product_name")) return name;
    return first_line_of("/sys/firmware/devicetree/base/model");
}

std::optional<std::string> brand() {
    const std::string cpus = standin::read_text("/proc/cpuinfo");
    for (auto line : text::lines(cpus)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos || text::trim(line.substr(0, colon)) != "model name") continue;
        auto value = text::trim(line.substr(colon + 1));
        if (!value.empty()) return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> swapusage() {
    auto memory = standin::meminfo();
    if (memory.empty()) return std::nullopt;
    double total = static_cast<double>(standin::figure(memory, "SwapTotal")) / 1024.0;
    double free = static_cast<double>(standin::figure(memory, "SwapFree")) / 1024.0;
    double used = total > free ? total - free : 0.0;
    return fmt::format("total = {:.2f}M  used = {:.2f}M  free = {:.2f}M  ", total, used, free);
}

std::optional<std::string> loadavg() {
    const std::string load = standin::read_text("/proc/loadavg");
    auto words = text::words(load);
    if (words.size() < 3) return std::nullopt;
    return fmt::format("{{ {} {} {} }}", words[0], words[1], words[2]);
}

// "some avg10=1.23 avg60=..." from /proc/pressure/memory.
std::optional<double> stalled_share(std::string_view kind) {
    const std::string stalls = standin::read_text("/proc/pressure/memory");
    for (auto line : text::lines(stalls)) {
        auto words = text::words(line);
        if (words.size() < 2 || words[0] != kind || !words[1].starts_with("avg10=")) continue;
        std::string_view figure = words[1].substr(6);
        double share = 0;
        auto [end, error] = std::from_chars(figure.data(), figure.data() + figure.size(), share);
        if (error != std::errc() || end != figure.data() + figure.size()) return std::nullopt;
        return share;
    }
    return std::nullopt;
}

std::optional<std::string> pressure_level() {
    auto some = stalled_share("some");
    auto full = stalled_share("full");
    if (some && full) {
        if (*full >= 10.0) return "4";
        if (*some >= 10.0) return "2";
        return "1";
    }
    auto memory = standin::meminfo();
    auto total = standin::figure(memory, "MemTotal");
    if (total == 0 || memory.find("MemAvailable") == memory.end()) return std::nullopt;
    auto available_pct = standin::figure(memory, "MemAvailable") * 100 / total;
    if (available_pct < 5) return "4";
    if (available_pct < 15) return "2";
    return "1";
}

const std::map<std::string_view, Reader> VARIABLES = {
    {"hw.memsize", memsize},
    {"hw.ncpu", ncpu},
    {"hw.model", model},
    {"machdep.cpu.brand_string", brand},
    {"vm.swapusage", swapusage},
    {"vm.loadavg", loadavg},
    {"kern.memorystatus_vm_pressure_level", pressure_level},
};

}  // namespace

int main(int argc, char** argv) {
    bool values_only = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        std::string_view option = argv[first] + 1;
        for (char letter : option) {
            if (letter != 'n') return standin::fail(fmt::format("sysctl: illegal option -- {}\n{}", letter, USAGE));
        }
        values_only = true;
    }
    if (first == argc) return standin::fail(USAGE);

    int status = 0;
    for (int i = first; i < argc; ++i) {
        std::string_view name = argv[i];
        auto equals = name.find('=');
        auto known = VARIABLES.find(name.substr(0, equals));
        if (known != VARIABLES.end() && equals != std::string_view::npos) {
            standin::fail(fmt::format("sysctl: oid '{}' is read only\n", name.substr(0, equals)));
            status = 1;
            continue;
        }
        auto value = known == VARIABLES.end() ? std::nullopt : known->second();
        if (!value) {
            standin::fail(fmt::format("sysctl: unknown oid '{}'\n", name));
            status = 1;
            continue;
        }
        standin::put(values_only ? *value + "\n" : fmt::format("{}: {}\n", name, *value));
    }
    return status;
}
