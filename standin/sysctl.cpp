// `sysctl` on Linux, for the variables the program reads, each answered in macOS's format
// from Linux's own figures:
//   hw.memsize                            bytes of memory the kernel manages (MemTotal)
//   hw.ncpu                               processors online
//   hw.model                              the firmware's product name (DMI, else device tree)
//   machdep.cpu.brand_string              the processor's model name (/proc/cpuinfo)
//   vm.swapusage                          "total = 2048.00M  used = 1024.50M  free = 1023.50M  "
//   vm.loadavg                            "{ 0.52 0.41 0.37 }"
//   kern.memorystatus_vm_pressure_level   1 normal, 2 warning, 4 critical, from the kernel's
//                                         memory stall figures, else from available memory
// Any other name, or one of these with no data here, is an unknown oid; setting a value is
// refused as for a read-only variable; "-n" is the only option.
#include <fmt/format.h>

#include <functional>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "usage: sysctl [-bdehiNnoqx] name[=value] ...\n"
    "       sysctl [-bdehNnoqx] -a\n";

using Reader = std::function<std::optional<std::string>()>;

std::optional<std::string> memsize() {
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
    for (auto line : standin::split_lines(cpus)) {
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
    auto words = standin::split_words(load);
    if (words.size() < 3) return std::nullopt;
    return fmt::format("{{ {} {} {} }}", words[0], words[1], words[2]);
}

// "some avg10=1.23 avg60=..." from /proc/pressure/memory.
std::optional<double> stalled_share(std::string_view kind) {
    const std::string stalls = standin::read_text("/proc/pressure/memory");
    for (auto line : standin::split_lines(stalls)) {
        auto words = standin::split_words(line);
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
