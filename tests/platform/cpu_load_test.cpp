/*
 * Tests the parse of /proc/stat's aggregate "cpu" line into CpuLoad, and the live cpu_load
 * reading, checked against that same file between two reads.
 */
#include "platform/cpu_load.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files.h"

namespace {

using platform::CpuLoad;

TEST(CpuLoad, ReadsTheFirstLineOfProcStat) {
    struct Case {
        std::string text;
        std::optional<CpuLoad> load;
    };
    // In the first case, the second field is system+irq+softirq = 1120+30+40 = 1190. The third is
    // idle+iowait = 16250+520 = 16770, and the fourth is nice, 150; steal is dropped. With
    // wrapping, 4294967301 becomes 5 and 4294967295+0+1 becomes 0.
    const Case cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  4705 150 1120 16250 520 30 40 999 0 0\ncpu0 1 2 3 4 5 6 7 8 9 10\n", CpuLoad{4705, 1190, 16770, 150}},
        {"cpu 1 2 3 4 5 6 7\n", CpuLoad{1, 3 + 6 + 7, 4 + 5, 2}},
        // The Mach counters are 32 bits: so are these, wrapping.
        {"cpu  4294967301 0 4294967295 0 1 0 1 0\n", CpuLoad{5, 0, 1, 0}},
        {"cpu  1 2 3 4 5 6\n", std::nullopt},
        {"cpu  1 2 x 4 5 6 7\n", std::nullopt},
        {"cpu  1 2 -3 4 5 6 7\n", std::nullopt},
        {"cpu0 1 2 3 4 5 6 7\n", std::nullopt},
        {"intr 1 2 3 4 5 6 7\ncpu 1 2 3 4 5 6 7\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::cpu_load_from_proc_stat(c.text), c.load) << c.text;
}

TEST(CpuLoad, TheHostsCountersOnlyMoveForward) {
    auto before = platform::cpu_load();
    ASSERT_TRUE(before);
    auto proc = platform::cpu_load_from_proc_stat(files::read_regular("/proc/stat").value_or(""));
    ASSERT_TRUE(proc);
    auto after = platform::cpu_load();
    ASSERT_TRUE(after);
    // Small steps forward, modulo 2^32, between three reads in a row.
    for (auto [a, b] : {std::pair{before->idle, proc->idle}, std::pair{proc->idle, after->idle},
                        std::pair{before->user, after->user}, std::pair{before->system, after->system}}) {
        // The difference is cast to 32 bits, so a counter that wrapped between reads still counts
        // as a small step forward.
        EXPECT_LT(static_cast<std::uint32_t>(b - a), 1'000'000u);
    }
    // Widened to 64 bits so the sum of four 32-bit counters cannot wrap around to zero.
    EXPECT_GT(std::uint64_t{after->user} + after->system + after->idle + after->nice, 0u);
}

}  // namespace
