/*
 * Tests the readings behind the menu bar's health panel, each parsed from a system tool's text.
 * pmset gives the battery charge, ioreg the cycles and capacity, netstat the network byte
 * counters, sysctl the swap, load, pressure, memory size and core count, vm_stat the page counts,
 * and ps the processes, which are gathered into groups with a memory leader. Each FixtureTool
 * answers under the named tool with text the test sets and records its arguments, so the tests
 * check both the parsing and the exact command lines. system_health combines every reading into
 * one snapshot with a fixed JSON key order, whose figures fall back to zero, null or "normal" when
 * a tool hangs or is missing.
 */
#include "menubar/mem/health.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "menubar/mem/samples.h"
#include "platform/volume.h"
#include "stats/swap.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;
using menubar::mem::ProcInfo;
// The largest uint64, which a byte total reaches when it would overflow.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

TEST(Battery, ReadsTheStatusPieceAfterTheTab) {
    struct Case {
        std::string output;
        std::optional<std::uint32_t> pct;  // nothing: no reading at all
        bool charging;
    };
    // The two prefixes differ only in the power source. The percent and status are read from the
    // piece after the TAB either way.
    const std::string battery = "Now drawing from 'Battery Power'\n -InternalBattery-0 (id=4653155)\t";
    const std::string mains = "Now drawing from 'AC Power'\n -InternalBattery-0 (id=4653155)\t";
    // Charging means the status word itself: "AC attached; not charging" and "finishing charge"
    // both read as not charging. Spaces around the number and the % are allowed. A negative
    // percent, or 4294967296 (one past the uint32 range), gives no reading, as does a piece with
    // no percent.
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
    // Each case builds a fresh fixture, so its call list holds exactly one run of pmset -g batt.
    for (const auto& c : cases) {
        FixtureTool pmset("pmset");
        pmset.set_stdout(c.output);
        auto reading = menubar::mem::battery();
        ASSERT_EQ(reading.has_value(), c.pct.has_value()) << c.output;
        if (reading) {
            EXPECT_EQ(reading->pct, *c.pct) << c.output;
            EXPECT_EQ(reading->charging, c.charging) << c.output;
        }
        EXPECT_EQ(pmset.calls(), (Calls{{"-g", "batt"}}));
    }
    // A missing pmset gives no reading rather than a failure.
    support::redirect_to_missing("pmset");
    EXPECT_FALSE(menubar::mem::battery().has_value());
}

TEST(BatteryDetail, TakesTheLineThatBeginsWithTheKey) {
    struct Case {
        std::string registry, key;
        std::optional<double> value;
    };
    const std::string registry(samples::BATTERY_REGISTRY);
    // The key must be quoted at the start of its line, after any tree drawing, and be followed by
    // "=". The value is the text after the last "=": "a = 87.9" gives 87.9, while "12 cycles" does
    // not read. Only the key's first line counts, so an unreadable first value is not replaced by
    // a later line.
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
        EXPECT_EQ(menubar::mem::battery_detail(c.registry, c.key), c.value) << c.registry << " / " << c.key;
    }
}

// A reading needs both the cycle count and a capacity figure. Health comes either from "Maximum
// Capacity Percent", truncated (87.9 gives 87) and not capped (103 stays 103), or from MaxCapacity
// against DesignCapacity, which is capped at 100. A zero design capacity gives 100 and a negative
// maximum gives 0. A cycle count of 1e12 saturates at 4294967295.
TEST(BatteryHealth, CyclesAndHealthComeTogether) {
    struct Case {
        std::string registry;
        std::optional<std::uint32_t> cycles, health;
    };
    // Wraps the given lines in an ioreg entry's class header and braces.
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
    for (const auto& c : cases) {
        FixtureTool ioreg("ioreg");
        ioreg.set_stdout(c.registry);
        auto health = menubar::mem::battery_health();
        ASSERT_EQ(health.has_value(), c.cycles.has_value()) << c.registry;
        if (health) {
            EXPECT_EQ(health->cycles, *c.cycles) << c.registry;
            EXPECT_EQ(health->health_pct, *c.health) << c.registry;
        }
        // Each reading runs ioreg -rn AppleSmartBattery once.
        EXPECT_EQ(ioreg.calls(), (Calls{{"-rn", "AppleSmartBattery"}}));
    }
}

// Received bytes sum the Ibytes column and sent bytes the Obytes column of en rows whose network
// is a Link entry. A trailing * on the name still counts. A row short of the Obytes column is
// skipped whole.
TEST(NetCounters, AddsTheLinkRowsOfTheEnInterfaces) {
    struct Case {
        std::string output;
        std::uint64_t rx, tx;
    };
    const std::string header = "Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes    Opkts Oerrs     Obytes  Coll\n";
    const Case cases[] = {
        // Loopback, address rows and other interfaces are left out.
        {std::string(samples::NETSTAT), 1863340029ull + 200000, 212930751ull + 100000},
        {header, 0, 0},
        {"", 0, 0},
        // The heading line is never read, even when it looks like a row.
        {"en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 700 2 0 900 0\n", 0, 0},
        // A column that does not read adds nothing; a short row is skipped.
        {header + "en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 lots 2 0 900 0\n", 0, 900},
        {header + "en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 700 2 0\n", 0, 0},
        {header + "en3* 1500  <Link#9>  aa:bb:cc:dd:ee:ff  1 0 700 2 0 900 0\n", 700, 900},
        // The totals wrap as the counters themselves do.
        {header + "en0 1500 <Link#4> a 1 0 18446744073709551615 2 0 18446744073709551615 0\n"
                  "en1 1500 <Link#5> b 1 0 2 2 0 1 0\n", 1, 0},
    };
    // A fresh fixture per case, so netstat -ib is recorded exactly once each time.
    for (const auto& c : cases) {
        FixtureTool netstat("netstat");
        netstat.set_stdout(c.output);
        auto counters = menubar::mem::net_counters();
        EXPECT_EQ(counters.rx, c.rx) << c.output;
        EXPECT_EQ(counters.tx, c.tx) << c.output;
        EXPECT_EQ(netstat.calls(), (Calls{{"-ib"}}));
    }
}

TEST(SwapUsed, CountsDecimalUnits) {
    struct Case {
        std::string output;
        std::uint64_t bytes;
    };
    // K, M and G are powers of 1000, and 1e3K gives 1,000,000. A lowercase m is no unit, so 1.5
    // truncates to 1 byte. The value must follow "used = " with its spaces, so "used=5.00M" reads
    // 0. Negative or unreadable amounts give 0, and a total too large for uint64 saturates at MAX.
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
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(menubar::mem::swap_used(), c.bytes) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "vm.swapusage"}}));
    }
}

// The same 1024.00M is 1024 × 1,000,000 for swap_used but 1024 × 1024 × 1024 = 1073741824 for
// stats::swap_info.
TEST(SwapUsed, TheSameTextReadsInPowersOf1024ForTheSwapCommand) {
    FixtureTool sysctl("sysctl");
    sysctl.set_stdout("total = 2048.00M  used = 1024.00M  free = 1024.00M  (encrypted)\n");
    EXPECT_EQ(menubar::mem::swap_used(), 1'024'000'000u);
    EXPECT_EQ(stats::swap_info().used_bytes, 1'073'741'824u);
}

TEST(LoadAvg, ReadsTheFirstOfTheThree) {
    struct Case {
        std::string output;
        float load;
    };
    // Leading braces and spaces are skipped before the first number. A missing number, an
    // unreadable one, or one beyond float range such as 1e40 gives 0.
    const Case cases[] = {
        {std::string(samples::LOAD), 2.38f}, {"{{ 0.5 1 2 }", 0.5f}, {"  7  ", 7.0f},
        {"{ abc 1 2 }", 0.0f},              {"{ }", 0.0f},           {"", 0.0f},
        {"{ 1e40 1 2 }", 0.0f},
    };
    for (const auto& c : cases) {
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(menubar::mem::load_avg(), c.load) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "vm.loadavg"}}));
    }
}

class ProcessGroups : public testing::Test {
protected:
    // Puts the ps heading line in front of the given rows before grouping, so each test passes
    // rows only.
    std::vector<ProcInfo> groups(const std::string& rows) {
        ps.set_stdout("  PID  %CPU    RSS COMM\n" + rows);
        return menubar::mem::process_groups();
    }
    FixtureTool ps{"ps"};
};

// A group as listed, without its members' own records: the ids of its members stand for them.
struct Group {
    std::int32_t pid;
    std::string name;
    float cpu_pct;
    std::uint64_t mem_bytes;
    std::string command, bundle;
    std::uint32_t count;
    std::string executable;
    std::vector<std::int32_t> members;

    bool operator==(const Group&) const = default;
};
void PrintTo(const Group& g, std::ostream* out) {
    *out << g.pid << " " << g.name << " " << g.cpu_pct << " " << g.mem_bytes << " " << g.command << " [" << g.bundle
         << "] " << g.count << " [" << g.executable << "] " << testing::PrintToString(g.members);
}

// Reduces each group to a Group. It checks that every member is one process with no members of its
// own, and that quittable and start_time stay unset.
std::vector<Group> brief(const std::vector<ProcInfo>& found) {
    std::vector<Group> groups;
    for (const auto& g : found) {
        Group brief{g.pid, g.name, g.cpu_pct, g.mem_bytes, g.command, g.bundle, g.count, g.executable, {}};
        for (const auto& member : g.members) {
            EXPECT_EQ(member.count, 1u);
            EXPECT_TRUE(member.members.empty());
            brief.members.push_back(member.pid);
        }
        EXPECT_FALSE(g.quittable);  // nothing is read from the system here
        EXPECT_EQ(g.start_time, 0u);
        groups.push_back(std::move(brief));
    }
    return groups;
}

// An app's group reaches its main program (among several in Contents/MacOS, the one named
// after the app), whatever its id; a group of one name reaches none of its processes.
TEST_F(ProcessGroups, OneGroupPerBundleOrExecutableName) {
    // Safari sums 10.5 + 2.0 + 0.5 = 13.0 and its three RSS values in KiB, and keeps 640 as its
    // pid although 601 is lower. zsh sums 4.0 + 0.1 and takes the lower pid, 399. Each Notes path
    // is its own bundle. launchd's padding is trimmed. Box has no Contents/MacOS/Box, so its
    // executable is empty and its command is Sync, its first listed member. Groups run by summed
    // CPU, highest first, and a single process has no members.
    auto found = groups(
        "  640  10.5  81234 /Applications/Safari.app/Contents/MacOS/Safari\n"
        "  412   4.0   2048 /bin/zsh\n"
        "  655   2.0  10240 /Applications/Safari.app/Contents/XPCServices/Web.xpc/Contents/MacOS/WebContent\n"
        "  601   0.5   5120 /Applications/Safari.app/Contents/MacOS/SafariHelper\n"
        "  399   0.1   1024 /bin/zsh\n"
        "  900   0.0    512 /Applications/Notes.app/Contents/MacOS/Notes\n"
        "  901   0.0    256 /Users/me/Applications/Notes.app/Contents/MacOS/Notes\n"
        "    1   0.0   8192    /sbin/launchd   \n"
        "  777   0.0    100 /Applications/My Tool.app/Contents/MacOS/My Tool\n"
        "  780   0.0    100 /Applications/Box.app/Contents/XPCServices/Sync.xpc/Contents/MacOS/Sync\n"
        "  781   0.0    100 /Applications/Box.app/Contents/Helpers/boxd\n");
    EXPECT_EQ(brief(found), (std::vector<Group>{
                                {640, "Safari", 13.0f, (81234 + 10240 + 5120) * 1024ull, "Safari",
                                 "/Applications/Safari.app", 3, "/Applications/Safari.app/Contents/MacOS/Safari",
                                 {640, 655, 601}},
                                {399, "zsh", 4.1f, 3072 * 1024, "zsh", "", 2, "", {412, 399}},
                                {900, "Notes", 0.0f, 512 * 1024, "Notes", "/Applications/Notes.app", 1,
                                 "/Applications/Notes.app/Contents/MacOS/Notes", {}},
                                {901, "Notes", 0.0f, 256 * 1024, "Notes", "/Users/me/Applications/Notes.app", 1,
                                 "/Users/me/Applications/Notes.app/Contents/MacOS/Notes", {}},
                                {1, "launchd", 0.0f, 8192 * 1024, "launchd", "", 1, "/sbin/launchd", {}},
                                {777, "My Tool", 0.0f, 100 * 1024, "My Tool", "/Applications/My Tool.app", 1,
                                 "/Applications/My Tool.app/Contents/MacOS/My Tool", {}},
                                {780, "Box", 0.0f, 200 * 1024, "Sync", "/Applications/Box.app", 2, "", {780, 781}},
                            }));
    // Each member is the process as listed.
    EXPECT_EQ(found[1].members[0].executable, "/bin/zsh");
    // RSS is read in KiB, so 2048 becomes 2048 × 1024 bytes.
    EXPECT_EQ(found[1].members[0].cpu_pct, 4.0f);
    EXPECT_EQ(found[1].members[0].mem_bytes, 2048u * 1024);
    EXPECT_EQ(ps.calls(), (Calls{{"-Aeo", "pid,pcpu,rss,comm", "-r"}}));
}

// Skipped rows: 10 (CPU "x.5"), 11 (negative RSS), 12 (no command), 13 (no RSS or command), the
// pid past the int32 range, 14 (CPU "nan") and the blank line. Row 15's RSS times 1024 passes the
// uint64 range, so it saturates at MAX.
TEST_F(ProcessGroups, RowsThatDoNotReadAreSkipped) {
    auto found = groups(
        "  10 x.5 100 /bin/a\n"
        "  11 1.0 -100 /bin/b\n"
        "  12 1.0 100\n"
        "  13 1.0\n"
        "  2147483648 1.0 100 /bin/c\n"
        "  14 nan 100 /bin/d\n"
        "  15 1.0 18014398509481984 /bin/e\n"
        "\n"
        "  16 0.5 1 /bin/f\n");
    EXPECT_EQ(brief(found), (std::vector<Group>{{15, "e", 1.0f, MAX, "e", "", 1, "/bin/e", {}},
                                                {16, "f", 0.5f, 1024, "f", "", 1, "/bin/f", {}}}));
}

// Two shares of 3e38 sum past float range, and the sum is held at the largest float, or its
// negative, so the JSON still holds a number.
TEST_F(ProcessGroups, SharesSummedBeyondAFloatStayTheLargestFloat) {
    constexpr float LARGEST = std::numeric_limits<float>::max();
    auto found = groups(
        "  1 3e38 100 /bin/a\n"
        "  2 3e38 100 /bin/a\n"
        "  3 -3e38 100 /bin/b\n"
        "  4 -3e38 100 /bin/b\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].cpu_pct, LARGEST);
    EXPECT_EQ(found[1].cpu_pct, -LARGEST);
    EXPECT_TRUE(Json(found[0])["cpu_pct"].is_number());
}

// CPU falls from 40 to 1 down the rows, so App0 leads the listing, and only App30 holds 900000
// KiB.
TEST_F(ProcessGroups, FifteenAreListedWhileTheLeaderMayComeLater) {
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        // Busiest first; the app that holds the most memory is the 31st group.
        rows += "  " + std::to_string(100 + i) + " " + std::to_string(40 - i) + ".0 " +
                std::to_string(i == 30 ? 900000 : 1000) + " /Applications/App" + std::to_string(i) +
                ".app/Contents/MacOS/App\n";
    }
    auto found = groups(rows);
    ASSERT_EQ(found.size(), 40u);
    auto leader = menubar::mem::mem_leader(found);
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->name, "App30");

    // The panel's listing reads none of these rows as an app's.
    FixtureTool sysctl("sysctl"), vm_stat("vm_stat"), pmset("pmset"), ioreg("ioreg"), netstat("netstat");
    // The snapshot lists only the first 15 groups, but its leader still comes from all 40.
    auto health = menubar::mem::system_health();
    ASSERT_EQ(health.processes.size(), 15u);
    EXPECT_EQ(health.processes.front().name, "App0");
    EXPECT_EQ(health.processes.back().name, "App14");
    ASSERT_TRUE(health.mem_leader);
    EXPECT_EQ(health.mem_leader->name, "App30");
}

// A and B both hold 500 KiB, and the later-listed B wins. big holds the most memory but is under
// no .app, so it is never the leader. No groups means no leader.
TEST_F(ProcessGroups, TheLeaderIsTheLaterOfEqualGroupsAndAlwaysAnApp) {
    auto tie = groups(
        "  1 9.0 500 /Applications/A.app/Contents/MacOS/A\n"
        "  2 5.0 900 /usr/bin/big\n"
        "  3 4.0 500 /Applications/B.app/Contents/MacOS/B\n"
        "  4 1.0 100 /Applications/C.app/Contents/MacOS/C\n");
    ASSERT_EQ(menubar::mem::mem_leader(tie).value_or(ProcInfo{}).name, "B");
    EXPECT_FALSE(menubar::mem::mem_leader(groups("  2 5.0 900 /usr/bin/big\n")).has_value());
    EXPECT_FALSE(menubar::mem::mem_leader({}).has_value());
}

// e's two rows sum to 2.0, tying with c. e was listed first, so it stays first, and its group
// takes the lower pid, 1.
TEST_F(ProcessGroups, EqualCpuKeepsTheListingsOrder) {
    auto found = groups(
        "  5 1.0 1 /bin/e\n"
        "  3 2.0 1 /bin/c\n"
        "  4 1.0 1 /bin/d\n"
        "  1 1.0 1 /bin/e\n");
    std::vector<std::string> names;
    for (const auto& group : found) names.push_back(group.name + ":" + std::to_string(group.pid));
    EXPECT_EQ(names, (std::vector<std::string>{"e:1", "c:3", "d:4"}));
}

// Every tool pointed at a fixture that answers as a Mac does. The readings run side by side,
// so sysctl answers each question by its arguments; pmset's two runs keep their order.
class HealthSnapshot : public testing::Test {
protected:
    // sysctl answers by its arguments, so the order of the parallel reads does not matter. pmset's
    // first run reports 85% discharging and its second 86% charging.
    void SetUp() override {
        sysctl.set_stdout_for({"-n", "kern.memorystatus_vm_pressure_level"}, "1\n")
            .set_stdout_for({"-n", "hw.memsize"}, "17179869184\n")
            .set_stdout_for({"-n", "vm.swapusage"}, samples::SWAP_USAGE)
            .set_stdout_for({"-n", "vm.loadavg"}, samples::LOAD)
            .set_stdout_for({"-n", "hw.ncpu"}, "10\n");
        vm_stat.set_stdout(samples::VM_STAT);
        ps.set_stdout("  PID  %CPU    RSS COMM\n  640  12.3  81234 /Applications/Safari.app/Contents/MacOS/Safari\n"
                      "  88   0.1   1024 /usr/sbin/distnoted\n");
        pmset.set_stdout("Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t85%; discharging; 5:12 remaining "
                         "present: true\n",
                         1)
            .set_stdout("Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t86%; charging; 1:00 remaining "
                        "present: true\n",
                        2);
        ioreg.set_stdout(samples::BATTERY_REGISTRY);
        netstat.set_stdout(samples::NETSTAT);
    }

    support::TempHome home;
    FixtureTool sysctl{"sysctl"}, vm_stat{"vm_stat"}, ps{"ps"}, pmset{"pmset"}, ioreg{"ioreg"}, netstat{"netstat"};
};

// battery_pct 85 comes from pmset's first run and battery_charging true from its second. mem_used
// is three vm_stat page counts times PAGE, and mem_used_pct is mem_used × 100 / hw.memsize, with
// integer division. The network totals match the NetCounters sample. hw.memsize is asked twice,
// vm_stat runs four times and pmset twice.
TEST_F(HealthSnapshot, EveryFigureInItsKeyOrder) {
    auto health = menubar::mem::system_health();
    Json json = health;
    EXPECT_LE(health.cpu_pct, 100u);
    EXPECT_EQ(json["disk_total"], volume::volume_number("/", volume::TOTAL_CAPACITY).value_or(0));
    json["cpu_pct"] = 0;      // the host's own counters
    json["disk_total"] = 0;   // the volume's own figures
    json["disk_free"] = 0;
    const std::uint64_t page = samples::PAGE;
    EXPECT_EQ(json.dump(),
              R"({"pressure":"normal","mem_used_pct":)" + std::to_string((151399 + 285735 + 178236) * page * 100 / 17179869184) +
                  R"(,"cpu_pct":0,"disk_total":0,"disk_free":0,)"
                  R"("battery_pct":85,"battery_charging":true,"battery_cycles":512,"battery_health_pct":90,)"
                  R"("swap_used":1024500000,"load_avg":2.38,"net_rx_bytes":1863540029,"net_tx_bytes":213030751,)"
                  R"("processes":[{"pid":640,"name":"Safari","cpu_pct":12.3,"mem_bytes":83183616,"command":"Safari",)"
                  R"("bundle":"/Applications/Safari.app","count":1,"start_time":0,)"
                  R"("executable":"/Applications/Safari.app/Contents/MacOS/Safari","quittable":false,"members":[]},)"
                  R"({"pid":88,"name":"distnoted","cpu_pct":0.1,"mem_bytes":1048576,"command":"distnoted","bundle":"",)"
                  R"("count":1,"start_time":0,"executable":"/usr/sbin/distnoted","quittable":false,"members":[]}],)"
                  R"("mem_total":17179869184,"mem_used":)" + std::to_string((151399 + 285735 + 178236) * page) +
                  R"(,"mem_inactive":)" + std::to_string(282587 * page) + R"(,"mem_cached":)" +
                  std::to_string(188543 * page) +
                  R"(,"mem_leader":{"pid":640,"name":"Safari","cpu_pct":12.3,"mem_bytes":83183616,"command":"Safari",)"
                  R"("bundle":"/Applications/Safari.app","count":1,"start_time":0,)"
                  R"("executable":"/Applications/Safari.app/Contents/MacOS/Safari","quittable":false,"members":[]},)"
                  R"("cpu_cores":10})");
    std::multiset<std::vector<std::string>> asked;
    for (auto& call : sysctl.calls()) asked.insert(call);
    EXPECT_EQ(asked, (std::multiset<std::vector<std::string>>{{"-n", "kern.memorystatus_vm_pressure_level"},
                                                             {"-n", "hw.memsize"},
                                                             {"-n", "hw.memsize"},
                                                             {"-n", "vm.swapusage"},
                                                             {"-n", "vm.loadavg"},
                                                             {"-n", "hw.ncpu"}}));
    // The panel's app list is not part of the snapshot.
    EXPECT_EQ(ps.calls(), (Calls{{"-Aeo", "pid,pcpu,rss,comm", "-r"}}));
    EXPECT_EQ(pmset.call_count(), 2u);
    EXPECT_EQ(vm_stat.call_count(), 4u);
}

// Every tool sleeps 30 seconds while sysbin's limit is cut to 300 ms. Each reading is given up,
// pressure falls back to "normal" and every other figure is empty.
TEST_F(HealthSnapshot, HungToolsGiveUpTheirFiguresAndHoldNothing) {
    for (auto* tool : {&sysctl, &vm_stat, &ps, &pmset, &ioreg, &netstat}) tool->set_delay(std::chrono::seconds(30));
    sysbin::testing::cap_limits(std::chrono::milliseconds(300));
    auto health = menubar::mem::system_health();
    EXPECT_EQ(health.pressure, "normal");
    EXPECT_EQ(health.mem_used_pct, 0u);
    EXPECT_FALSE(health.battery_pct || health.battery_charging || health.battery_cycles || health.battery_health_pct);
    EXPECT_EQ(health.swap_used + health.net_rx_bytes + health.net_tx_bytes + health.mem_total + health.mem_used +
                  health.mem_inactive + health.mem_cached + health.cpu_cores,
              0u);
    EXPECT_EQ(health.load_avg, 0.0f);
    EXPECT_TRUE(health.processes.empty());
    EXPECT_FALSE(health.mem_leader);
}

// With every tool missing, df included, the snapshot is still built. The optional figures are
// null, the counts 0, the processes an empty array and the pressure "normal", across exactly 20
// keys.
TEST(HealthAbsent, EveryToolMissingGivesEmptyFiguresAndNoFailure) {
    support::TempHome home;
    for (auto name : {"sysctl", "vm_stat", "ps", "pmset", "ioreg", "netstat", "df"}) support::redirect_to_missing(name);
    Json json = menubar::mem::system_health();
    for (auto key : {"battery_pct", "battery_charging", "battery_cycles", "battery_health_pct", "mem_leader"}) {
        EXPECT_TRUE(json[key].is_null()) << key;
    }
    for (auto key : {"mem_used_pct", "swap_used", "net_rx_bytes", "net_tx_bytes", "mem_total", "mem_used", "mem_inactive",
                     "mem_cached", "cpu_cores"}) {
        EXPECT_EQ(json[key], 0) << key;
    }
    EXPECT_EQ(json["pressure"], "normal");
    EXPECT_EQ(json["load_avg"], 0.0);
    EXPECT_EQ(json["processes"], Json::array());
    EXPECT_EQ(json.size(), 20u);
}

}  // namespace
