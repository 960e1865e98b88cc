// `memory_pressure` on Linux: the system's memory as macOS's tool reports it, from
// /proc/meminfo and /proc/vmstat; the free percentage is the share the kernel counts as
// available. "-Q" gives the first and last lines only. The options that simulate pressure
// (allocating memory) are never honoured: every other use fails with macOS's usage text.
#include <fmt/format.h>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: memory_pressure [-l level] [-p percent_free] [-s sleep_seconds] [-S] [-Q]\n";

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc == 2 && std::string_view(argv[1]) == "-Q";
    if (argc > 1 && !quick) return standin::fail(USAGE);
    const auto memory = standin::meminfo();
    const auto events = standin::figures(standin::read_text("/proc/vmstat"));
    const std::uint64_t page = standin::page_size();
    const std::uint64_t total = standin::figure(memory, "MemTotal") * 1024;
    auto pages = [&](std::initializer_list<std::string_view> names) {
        std::uint64_t kibibytes = 0;
        for (auto name : names) kibibytes += standin::figure(memory, name);
        return kibibytes * 1024 / page;
    };
    auto count = [&](std::string_view name) { return standin::figure(events, name); };
    std::uint64_t available = standin::figure(memory, "MemAvailable") * 1024;
    std::uint64_t free_pct = total ? available * 100 / total : 0;

    std::string out = fmt::format("The system has {} ({} pages with a page size of {}).\n", total, total / page, page);
    if (!quick) {
        out += fmt::format("\nStats: \nPages free: {} \nPages purgeable: 0 \nPages purged: 0 \n", pages({"MemFree"}));
        out += fmt::format("\nSwap I/O:\nSwapins: {} \nSwapouts: {} \n", count("pswpin"), count("pswpout"));
        out += fmt::format(
            "\nPage Q counts:\nPages active: {} \nPages inactive: {} \nPages speculative: 0 \nPages throttled: 0 \n"
            "Pages wired down: {} \n",
            pages({"Active"}), pages({"Inactive"}), pages({"Unevictable", "KernelStack", "PageTables", "SUnreclaim"}));
        out += fmt::format(
            "\nCompressor Stats:\nPages used by compressor: {} \nPages decompressed: {} \nPages compressed: {} \n",
            pages({"Zswap"}), count("zswpin"), count("zswpout"));
        out += fmt::format("\nFile I/O:\nPageins: {} \nPageouts: {} \n\n", count("pgpgin") * 1024 / page,
                           count("pgpgout") * 1024 / page);
    }
    out += fmt::format("System-wide memory free percentage: {}%\n", free_pct);
    standin::put(out);
    return 0;
}
