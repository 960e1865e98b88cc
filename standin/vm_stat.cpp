// `vm_stat` on Linux: macOS's page counts from /proc/meminfo and /proc/vmstat, in its layout.
// The page queues map onto what macOS means by them: active is memory in use, that is every
// program's own (anonymous) memory, which this kernel keeps mostly on its inactive list, and
// the file cache in active use; inactive is only the file cache the kernel would reclaim
// first. Wired is what can never be paged out (unevictable pages, kernel stacks, page tables,
// unreclaimable slab), file-backed and anonymous pages come from the two kinds of list, the
// compressor from zswap.
// Counters Linux does not keep (speculative, throttled, purgeable, copy-on-write, zero
// filled, reactivated, purged) read 0. Only the one-shot form is known: an interval or any
// option fails with macOS's usage text, as an unknown option does there.
#include <fmt/format.h>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE = "usage: vm_stat [[-c count] interval]\n";

void row(std::string& out, std::string_view label, std::uint64_t value) {
    out += fmt::format("{:<30}{:>16}.\n", std::string(label) + ":", value);
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1) return standin::fail(USAGE);
    const auto memory = standin::meminfo();
    const auto events = standin::figures(standin::read_text(standin::proc_file("vmstat")));
    const std::uint64_t page = standin::page_size();
    auto pages = [&](std::initializer_list<std::string_view> names) {
        std::uint64_t kibibytes = 0;
        for (auto name : names) kibibytes += standin::figure(memory, name);
        return kibibytes * 1024 / page;
    };
    auto count = [&](std::string_view name) { return standin::figure(events, name); };
    // pgpgin and pgpgout count kibibytes.
    auto paged = [&](std::string_view name) { return count(name) * 1024 / page; };

    std::string out = fmt::format("Mach Virtual Memory Statistics: (page size of {} bytes)\n", page);
    row(out, "Pages free", pages({"MemFree"}));
    row(out, "Pages active", pages({"Active(anon)", "Inactive(anon)", "Active(file)"}));
    row(out, "Pages inactive", pages({"Inactive(file)"}));
    row(out, "Pages speculative", 0);
    row(out, "Pages throttled", 0);
    row(out, "Pages wired down", pages({"Unevictable", "KernelStack", "PageTables", "SUnreclaim"}));
    row(out, "Pages purgeable", 0);
    row(out, "\"Translation faults\"", count("pgfault"));
    row(out, "Pages copy-on-write", 0);
    row(out, "Pages zero filled", 0);
    row(out, "Pages reactivated", 0);
    row(out, "Pages purged", 0);
    row(out, "File-backed pages", pages({"Active(file)", "Inactive(file)"}));
    row(out, "Anonymous pages", pages({"Active(anon)", "Inactive(anon)"}));
    row(out, "Pages stored in compressor", pages({"Zswapped"}));
    row(out, "Pages occupied by compressor", pages({"Zswap"}));
    row(out, "Decompressions", count("zswpin"));
    row(out, "Compressions", count("zswpout"));
    row(out, "Pageins", paged("pgpgin"));
    row(out, "Pageouts", paged("pgpgout"));
    row(out, "Swapins", count("pswpin"));
    row(out, "Swapouts", count("pswpout"));
    standin::put(out);
    return 0;
}
