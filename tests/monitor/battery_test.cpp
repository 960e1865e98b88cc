/*
 * Tests the battery readings: percent and charging state from `pmset -g batt`, single entries
 * picked out of `ioreg` text, and the cycle count with health percent read from
 * `AppleSmartBattery`. Each case gives a fixture tool fresh output, compares the parsed value and
 * checks the exact arguments the tool was run with. When the input lacks a figure, the answer is
 * no reading rather than a zero.
 */
#include "monitor/battery.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/samples.h"
#include "support/fixture_tool.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

// Charging is true only for the bare "charging" status. "charged", "finishing charge" and "AC
// attached; not charging" all answer false. Spaces around the number and the percent sign are
// allowed.
TEST(Battery, ReadsTheStatusPieceAfterTheTab) {
    struct Case {
        std::string output;
        std::optional<std::uint32_t> pct;  // nothing: no reading at all
        bool charging;
    };
    // The power source line before the TAB does not decide charging: only the status piece after
    // the TAB is read.
    const std::string battery = "Now drawing from 'Battery Power'\n -InternalBattery-0 (id=4653155)\t";
    const std::string mains = "Now drawing from 'AC Power'\n -InternalBattery-0 (id=4653155)\t";
    const Case cases[] = {
        {std::string(samples::DISCHARGING), 85, false},
        {mains + "42%; charging; 1:02 remaining present: true\n", 42, true},
        {mains + "100%; charged; 0:00 remaining present: true\n", 100, false},
        {mains + "80%; AC attached; not charging present: true\n", 80, false},
        {battery + "74%; discharging; (no estimate) present: true\n", 74, false},
        {mains + "95%; charging present: true\n", 95, true},
        {mains + "99%; finishing charge; 0:05 remaining present: true\n", 99, false},
        {mains + " 7 %;charging\n", 7, true},
        // The piece ends at the next TAB: an attached device's battery is not this one.
        {battery + "60%; discharging\n -Magic Mouse (id=9)\t20%; charging present: true\n", 60, false},
        // A Mac without a battery prints no TAB at all.
        {"Now drawing from 'AC Power'\n", std::nullopt, false},
        {mains + "charging; 1:00 remaining\n", std::nullopt, false},
        {mains + "-5%; charging\n", std::nullopt, false},
        {mains + "4294967296%; charging\n", std::nullopt, false},
        {"", std::nullopt, false},
    };
    // A fresh fixture for each case, so each one sees exactly one `pmset` call.
    for (const auto& c : cases) {
        FixtureTool pmset("pmset");
        pmset.set_stdout(c.output);
        auto reading = monitor::battery();
        ASSERT_EQ(reading.has_value(), c.pct.has_value()) << c.output;
        if (reading) {
            EXPECT_EQ(reading->pct, *c.pct) << c.output;
            EXPECT_EQ(reading->charging, c.charging) << c.output;
        }
        EXPECT_EQ(pmset.calls(), (Calls{{"-g", "batt"}}));
    }
    // With `pmset` unable to start, there is no reading and no error.
    support::redirect_to_missing("pmset");
    EXPECT_FALSE(monitor::battery().has_value());
}

// The key must stand quoted at the start of the line, after any tree drawing, and be followed by
// `=`. The value after the last `=` must be a whole number as text, and may be negative or
// fractional.
TEST(BatteryDetail, TakesTheLineThatBeginsWithTheKey) {
    struct Case {
        std::string registry, key;
        std::optional<double> value;
    };
    const std::string registry(samples::BATTERY_REGISTRY);
    const Case cases[] = {
        // Not the nested dictionary's copy, nor a longer key that begins alike.
        {registry, "CycleCount", 512},
        {registry, "DesignCapacity", 5000},
        {registry, "MaxCapacity", 4500},
        {registry, "Maximum Capacity Percent", std::nullopt},
        // The tree's drawing is not part of the entry.
        {"  | {\n  |   \"CycleCount\" = 7\r\n  | }\n", "CycleCount", 7},
        {"\"CycleCount\" = a = 87.9\n", "CycleCount", 87.9},
        {"\"CycleCount\" = -3\n", "CycleCount", -3},
        {"\"CycleCount\" = 12 cycles\n", "CycleCount", std::nullopt},
        {"\"CycleCount\" = Yes\n\"CycleCount\" = 5\n", "CycleCount", std::nullopt},
        {"\"CycleCount\" 5\n", "CycleCount", std::nullopt},
        {"CycleCount = 5\n", "CycleCount", std::nullopt},
        {"", "CycleCount", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor::battery_detail(c.registry, c.key), c.value) << c.registry << " / " << c.key;
    }
}

// A reading needs a cycle count plus either "Maximum Capacity Percent" or both MaxCapacity and
// DesignCapacity. In the sample registry, health comes from 4500 / 5000 = 90.
TEST(BatteryHealth, CyclesAndHealthComeTogether) {
    struct Case {
        std::string registry;
        std::optional<std::uint32_t> cycles, health;
    };
    // Wraps entries in an AppleSmartBattery node header and braces, so only the entry lines differ
    // between cases.
    auto entries = [](std::string lines) { return "+-o AppleSmartBattery  <class AppleSmartBattery>\n    {\n" + lines + "    }\n"; };
    const Case cases[] = {
        {std::string(samples::BATTERY_REGISTRY), 512, 90},
        {entries("      \"CycleCount\" = 512\n      \"Maximum Capacity Percent\" = 103\n"), 512, 103},
        {entries("      \"CycleCount\" = 1\n      \"MaxCapacity\" = 5200\n      \"DesignCapacity\" = 5000\n"), 1, 100},
        {entries("      \"CycleCount\" = 1\n      \"MaxCapacity\" = 100\n      \"DesignCapacity\" = 0\n"), 1, 100},
        {entries("      \"CycleCount\" = 1\n      \"MaxCapacity\" = -5\n      \"DesignCapacity\" = 5000\n"), 1, 0},
        {entries("      \"CycleCount\" = 1e12\n      \"Maximum Capacity Percent\" = 87.9\n"), 4294967295u, 87},
        {entries("      \"CycleCount\" = 512\n      \"MaxCapacity\" = 4500\n"), std::nullopt, std::nullopt},
        {entries("      \"CycleCount\" = 512\n"), std::nullopt, std::nullopt},
        {entries("      \"Maximum Capacity Percent\" = 90\n"), std::nullopt, std::nullopt},
        // Only the nested dictionary names a cycle count: no reading.
        {entries("      \"BatteryData\" = {\"CycleCount\"=9,\"Maximum Capacity Percent\"=90}\n"), std::nullopt,
         std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // Each case runs `ioreg` once with `-rn AppleSmartBattery`.
    for (const auto& c : cases) {
        FixtureTool ioreg("ioreg");
        ioreg.set_stdout(c.registry);
        auto health = monitor::battery_health();
        ASSERT_EQ(health.has_value(), c.cycles.has_value()) << c.registry;
        if (health) {
            EXPECT_EQ(health->cycles, *c.cycles) << c.registry;
            EXPECT_EQ(health->health_pct, *c.health) << c.registry;
        }
        EXPECT_EQ(ioreg.calls(), (Calls{{"-rn", "AppleSmartBattery"}}));
    }
}

}  // namespace
