/*
 * Checks mem_stats, which joins the memory pressure, the used share of installed memory and the
 * largest apps, read from fixture sysctl, vm_stat and ps programs. sysctl's output is set per run
 * number: run 1 answers kern.memorystatus_vm_pressure_level and run 2 answers hw.memsize. The
 * looping tests build fresh tools in each pass and check what those tools recorded. A last test
 * makes every program fail to start and checks the values given then.
 */
#include "monitor/mem_stats.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/samples.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

// The panel figures from fixture tools: sysctl answers the pressure first, then the size.
class MemStatsFigures : public testing::Test {
protected:
    // Gives each test a home folder of its own.
    support::TempHome home;
    FixtureTool sysctl{"sysctl"}, vm_stat{"vm_stat"}, ps{"ps"};
};

// Only the trimmed text 4 means high and 2 means elevated. The text is not read as a number, so 04
// and every other text give normal.
TEST_F(MemStatsFigures, PressureLevels) {
    struct Case {
        std::string output, pressure;
    };
    const Case cases[] = {
        {"4\n", "high"}, {" 4 ", "high"},   {"2", "elevated"}, {"1", "normal"},
        {"3", "normal"}, {"04", "normal"}, {"", "normal"},    {"critical", "normal"},
    };
    for (const auto& c : cases) {
        FixtureTool fresh("sysctl");
        // The 1 applies this output to the first run only, the pressure query.
        fresh.set_stdout(c.output, 1);
        EXPECT_EQ(monitor::mem_stats().pressure, c.pressure) << c.output;
        EXPECT_EQ(fresh.calls().front(), (std::vector<std::string>{"-n", "kern.memorystatus_vm_pressure_level"}));
    }
}

TEST_F(MemStatsFigures, MemoryShareOfTheInstalledMemory) {
    struct Case {
        std::string memsize, vm_stat;
        std::uint32_t pct;
        std::size_t vm_stat_runs;
    };
    const std::string vm(samples::VM_STAT);
    // The used figure is wired plus active plus compressor pages, times the sample's page size.
    const std::uint64_t used = (151399 + 285735 + 178236) * samples::PAGE;
    // The share is used × 100 / memsize, truncated: used × 3 gives 33, and 4 × used − 1 still
    // gives 25. Used above memsize stops at 100, even after the page product saturates. A size of
    // 0 or an empty answer gives 0 without running vm_stat, and a vm_stat with no compressor line
    // gives 0.
    const Case cases[] = {
        {std::to_string(used * 4), vm, 25, 1},
        {std::to_string(used * 4 - 1), vm, 25, 1},
        {std::to_string(used * 3), vm, 33, 1},
        {std::to_string(used), vm, 100, 1},
        {std::to_string(used / 2), vm, 100, 1},
        {"1", "(page size of 16384 bytes)\nPages wired down: 1125899906842623.\nPages active: 0.\n"
              "Pages occupied by compressor: 0.\n", 100, 1},
        {"0", vm, 0, 0},
        {"", vm, 0, 0},
        {std::to_string(used), "Pages wired down: 1.\nPages active: 1.\n", 0, 1},
    };
    for (const auto& c : cases) {
        FixtureTool fresh_vm_stat("vm_stat"), fresh_sysctl("sysctl");
        fresh_vm_stat.set_stdout(c.vm_stat);
        fresh_sysctl.set_stdout(c.memsize, 2);
        EXPECT_EQ(monitor::mem_stats().mem_used_pct, c.pct) << c.memsize;
        EXPECT_EQ(fresh_vm_stat.call_count(), c.vm_stat_runs) << c.memsize;
    }
}

TEST_F(MemStatsFigures, TheRecordInItsKeyOrder) {
    // Pressure 2 reads as elevated. 1,048,576 wired pages at the 4096-byte default make
    // 4,294,967,296 bytes, half of 8,589,934,592, hence 50.
    sysctl.set_stdout("2\n", 1).set_stdout("8589934592\n", 2);
    vm_stat.set_stdout("Pages wired down: 1048576.\nPages active: 0.\nPages occupied by compressor: 0.\n");
    ps.set_stdout("  PID    RSS COMM\n 501 1024 /Applications/Notes.app/Contents/MacOS/Notes\n");
    auto stats = monitor::mem_stats();
    Json json = stats;
    // cpu_pct comes from the host, so it is fixed at 0 before the dump is compared.
    json["cpu_pct"] = 0;  // the host's own counters
    EXPECT_EQ(json.dump(), R"({"pressure":"elevated","mem_used_pct":50,"cpu_pct":0,)"
                           R"("top_apps":[{"pid":501,"name":"Notes","mem_bytes":1048576,)"
                           R"("bundle":"/Applications/Notes.app","start_time":0,)"
                           R"("executable":"/Applications/Notes.app/Contents/MacOS/Notes","quittable":false}]})");
    // The page asks for the app's icon with its bundle: a path in its wire form.
    EXPECT_EQ(Json(monitor::MemApp{1, "A", 0, "/Applications/100% A.app", 0, {}, false}).at("bundle"),
              "/Applications/100%25 A.app");
    // Whatever the host reports, the share is expected to be at most 100.
    EXPECT_LE(stats.cpu_pct, 100u);
    // Exactly two sysctl runs, pressure before size.
    EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "kern.memorystatus_vm_pressure_level"}, {"-n", "hw.memsize"}}));
}

// With no tool able to start, the figures fall back to normal pressure, 0 percent and no apps.
TEST(MemStatsAbsent, EveryToolMissingGivesTheUnknownValues) {
    support::TempHome home;
    for (auto name : {"sysctl", "vm_stat", "ps"}) support::redirect_to_missing(name);
    auto stats = monitor::mem_stats();
    EXPECT_EQ(stats.pressure, "normal");
    EXPECT_EQ(stats.mem_used_pct, 0u);
    EXPECT_TRUE(stats.top_apps.empty());
}

}  // namespace
