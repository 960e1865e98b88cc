/*
 * Checks two readers of sysctl output, each fed by a FixtureTool named sysctl whose standard
 * output every case sets. swap_used takes the used figure from vm.swapusage in decimal units, and
 * load_avg takes the first of the three figures from vm.loadavg. Each case also checks that the
 * program ran exactly once with the expected arguments.
 */
#include "monitor/load.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "monitor/samples.h"
#include "stats/swap.h"
#include "support/fixture_tool.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;
// A swap figure too large for 64 bits is expected to stop at this value instead of wrapping.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

TEST(SwapUsed, CountsDecimalUnits) {
    struct Case {
        std::string output;
        std::uint64_t bytes;
    };
    // Units are powers of 1000, so 1.13M reads as 1,130,000 and 1e3K as 1,000,000. A lowercase m
    // turns 1.5 into 1. A minus sign, a missing figure, no blank after the equals sign or no used
    // field at all each give 0.
    const Case cases[] = {
        {std::string(samples::SWAP_USAGE), 1'024'500'000},
        {"total = 2048.00M  used = 0.00M  free = 2048.00M  (encrypted)", 0},
        {"total = 4.00G  used = 1.50G  free = 2.50G", 1'500'000'000},
        {"used = 1024.00M", 1'024'000'000},
        {"used = 12.00K", 12'000},
        {"used = 1.13M", 1'130'000},
        {"used = 0.000001G", 1'000},
        {"used = 1.5m", 1},
        {"used =\t7.25K\n", 7'250},
        {"used = 1e3K", 1'000'000},
        {"used = 99999999999999999999.00G", MAX},
        {"used = -5.00M", 0},
        {"used = abcM", 0},
        {"used = M", 0},
        {"used =", 0},
        {"used=5.00M", 0},
        {"total = 5.00M", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        // A fresh tool in each pass keeps calls() to this pass's single run.
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(monitor::swap_used(), c.bytes) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "vm.swapusage"}}));
    }
}

// For the same 1024.00M, swap_used gives 1024 × 1,000,000 = 1,024,000,000 while stats::swap_info
// gives 1024 × 1,048,576 = 1,073,741,824.
TEST(SwapUsed, TheSameTextReadsInPowersOf1024ForTheSwapCommand) {
    FixtureTool sysctl("sysctl");
    sysctl.set_stdout("total = 2048.00M  used = 1024.00M  free = 1024.00M  (encrypted)\n");
    EXPECT_EQ(monitor::swap_used(), 1'024'000'000u);
    EXPECT_EQ(stats::swap_info().used_bytes, 1'073'741'824u);
}

TEST(LoadAvg, ReadsTheFirstOfTheThree) {
    struct Case {
        std::string output;
        float load;
    };
    // Extra leading braces and a bare number still read. Text that does not read gives 0, and so
    // does 1e40, which is beyond a float.
    const Case cases[] = {
        {std::string(samples::LOAD), 2.38f}, {"{{ 0.5 1 2 }", 0.5f}, {"  7  ", 7.0f},
        {"{ abc 1 2 }", 0.0f},              {"{ }", 0.0f},           {"", 0.0f},
        {"{ 1e40 1 2 }", 0.0f},
    };
    for (const auto& c : cases) {
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(monitor::load_avg(), c.load) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "vm.loadavg"}}));
    }
}

}  // namespace
