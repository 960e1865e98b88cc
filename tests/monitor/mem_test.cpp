/*
 * Checks the memory readers. vm_stat_field turns a labelled page count into bytes using the page
 * size in the first line. vm_stat_bytes and mem_used_bytes run vm_stat, sysctl_num reads one whole
 * 64-bit number, and app_name and bundle_of split a program path at its first .app folder.
 * top_apps merges ps rows into per-app records and keeps the eight largest. FixtureTool sets each
 * program's output and records its arguments, and redirect_to_missing makes a program fail to
 * start; the readers checked with it then give nullopt or an empty list.
 */
#include "monitor/mem.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "monitor/samples.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;
using monitor::MemApp;
// Byte products too large for 64 bits are expected to stop here.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

TEST(VmStatField, ReadsPagesTimesThePageSizeOfTheFirstLine) {
    struct Case {
        std::string text;
        std::string label;
        std::optional<std::uint64_t> bytes;
    };
    const std::string vm(samples::VM_STAT);
    // A label matches any line that begins with it, byte for byte and case-sensitive. The page
    // size is read only from the first line, and the first (page size of N bytes) there wins. The
    // figure is the text after the last colon, with trailing dots, blanks and carriage returns
    // trimmed. Only the first matching line is read: a bad figure there gives nullopt even if a
    // later line would read. 1125899906842624 × 16384 = 2^64, which saturates to MAX, while a
    // count of 2^64 itself does not read.
    const Case cases[] = {
        {vm, "Pages active", 285735 * samples::PAGE},
        {vm, "Pages wired down", 151399 * samples::PAGE},
        {vm, "Pages occupied by compressor", 178236 * samples::PAGE},
        {vm, "File-backed pages", 188543 * samples::PAGE},
        {vm, "Pages throttled", 0},
        {vm, "\"Translation faults\"", 438427817 * samples::PAGE},
        // A byte-wise prefix: the first line that begins with the label decides.
        {vm, "Pages", 16063 * samples::PAGE},
        {vm, "Pages missing", std::nullopt},
        {vm, "pages active", std::nullopt},
        // Without the header, or with a size that does not read, pages are 4096 bytes.
        {"Pages active:   10.\n", "Pages active", 40'960},
        {"Mach Virtual Memory Statistics: (page size of many bytes)\nPages active: 10.\n", "Pages active", 40'960},
        {"Mach Virtual Memory Statistics:\n(page size of 16384 bytes)\nPages active: 10.\n", "Pages active", 40'960},
        {"Statistics: (page size of 8192 bytes) (page size of 16384 bytes)\nPages active: 1.\n", "Pages active", 8'192},
        // Any number of trailing dots, blanks and carriage returns around the figure.
        {"Pages active:   12345.\r\n", "Pages active", 12345 * 4096},
        {"Pages active: 12345...\n", "Pages active", 12345 * 4096},
        {"Pages active: 12345\n", "Pages active", 12345 * 4096},
        {"Pages active: a: b: 7.\n", "Pages active", 7 * 4096},
        // The first matching line alone decides, even when a later one would read.
        {"Pages active: lots.\nPages active: 5.\n", "Pages active", std::nullopt},
        {"Pages active: -5.\n", "Pages active", std::nullopt},
        {"Pages active: 5 .\n", "Pages active", std::nullopt},
        {"Pages active: .\n", "Pages active", std::nullopt},
        {"Pages active: 18446744073709551616.\n", "Pages active", std::nullopt},
        // Pages times the page size stop at the largest value instead of wrapping.
        {"(page size of 16384 bytes)\nPages active: 18446744073709551615.\n", "Pages active", MAX},
        {"(page size of 16384 bytes)\nPages active: 1125899906842624.\n", "Pages active", MAX},
        {"", "Pages active", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor::vm_stat_field(c.text, c.label), c.bytes) << c.text << " / " << c.label;
    }
}

// The exit status of 1 does not stop the output from being read.
TEST(VmStatBytes, RunsVmStatWithoutArguments) {
    FixtureTool vm_stat("vm_stat");
    vm_stat.set_stdout(samples::VM_STAT).set_status(1);
    EXPECT_EQ(monitor::vm_stat_bytes("Pages inactive"), 282587 * samples::PAGE);
    // One run with an empty argument list.
    EXPECT_EQ(vm_stat.calls(), (Calls{{}}));
    // Used bytes are wired plus active plus compressor. Each call runs vm_stat again, hence two
    // runs in all.
    EXPECT_EQ(monitor::mem_used_bytes(), (151399 + 285735 + 178236) * samples::PAGE);
    EXPECT_EQ(vm_stat.call_count(), 2u);

    // With the compressor line missing, the used figure is nullopt, not a partial sum.
    vm_stat.set_stdout("Pages wired down: 1.\nPages active: 2.\n");
    EXPECT_EQ(monitor::mem_used_bytes(), std::nullopt);
    // A vm_stat that cannot start gives nullopt from both readers.
    support::redirect_to_missing("vm_stat");
    EXPECT_EQ(monitor::vm_stat_bytes("Pages inactive"), std::nullopt);
    EXPECT_EQ(monitor::mem_used_bytes(), std::nullopt);
}

TEST(SysctlNum, ReadsAWhole64BitNumber) {
    struct Case {
        std::string output;
        std::optional<std::uint64_t> value;
    };
    // The whole trimmed text must be decimal digits with at most one leading plus. 2^64 − 1 fits,
    // and 2^64 does not. Minus signs, inner blanks, hex, exponents and fractions give nullopt.
    const Case cases[] = {
        {"17179869184\n", 17'179'869'184},
        {"  42 \r\n", 42},
        {"+8", 8},
        {"0", 0},
        {"18446744073709551615", MAX},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {"4 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"12.0", std::nullopt},
        {"++1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(monitor::sysctl_num("hw.memsize"), c.value) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "hw.memsize"}}));
    }
    // A sysctl that cannot start gives nullopt, not 0.
    support::redirect_to_missing("sysctl");
    EXPECT_EQ(monitor::sysctl_num("hw.memsize"), std::nullopt);
}

TEST(AppName, IsTheBundleFolderElseTheFileName) {
    struct Case {
        std::string path, name, bundle;
    };
    // The first component ending in .app decides, so a nested helper .app resolves to the outer
    // app. The name is that folder without .app, and the bundle is the path up to it. A path
    // ending at the .app folder has no bundle, and its name keeps the suffix. Relative paths split
    // the same way.
    const Case cases[] = {
        {"/Applications/Safari.app/Contents/MacOS/Safari", "Safari", "/Applications/Safari.app"},
        {"/Applications/Google Chrome.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper", "Google Chrome",
         "/Applications/Google Chrome.app"},
        {"/usr/sbin/distnoted", "distnoted", ""},
        {"launchd", "launchd", ""},
        {"/Applications/Thing.app", "Thing.app", ""},
        {"Relative.app/Contents/MacOS/Relative", "Relative", "Relative.app"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor::app_name(c.path), c.name) << c.path;
        EXPECT_EQ(monitor::bundle_of(c.path), c.bundle) << c.path;
    }
}

class TopApps : public testing::Test {
protected:
    // Rows are placed after the header line ps prints, then read by top_apps.
    std::vector<MemApp> listing(std::string rows) {
        ps.set_stdout("  PID    RSS COMM\n" + rows);
        return monitor::top_apps();
    }
    // The home folder's Applications counts as an install place, as the Mine row shows.
    support::TempHome home;
    FixtureTool ps{"ps"};
};

// The listing's rows as listed: none of these ids runs the program shown, so none is quittable.
MemApp app(std::int32_t pid, std::string name, std::uint64_t bytes, std::string bundle, std::string main) {
    // The listing gives no start time and marks no row quittable, so these are fixed at 0 and
    // false.
    return MemApp{pid, std::move(name), bytes, std::move(bundle), 0, std::move(main), false};
}

TEST_F(TopApps, MergesEachAppsProcessesAndListsOnlyInstalledApps) {
    std::string mine = home.home() + "/Applications/Mine.app/Contents/MacOS/Mine";
    auto apps = listing(
        "  640  812344 /Applications/Safari.app/Contents/MacOS/Safari\n"
        "  123     100 /usr/libexec/trustd\n"
        "  655  102400 /Applications/Safari.app/Contents/XPCServices/Web.xpc/Contents/MacOS/Web\n"
        "  700 9999999 /opt/Tools/Big.app/Contents/MacOS/Big\n"
        "  701 9999999 /usr/local/Cellar/Big.app/Contents/MacOS/Big\n"
        "  702 9999999 /Applications/Quvel.app/Contents/MacOS/Quvel\n"
        "  703 9999999 /Users/someone/Applications/Other.app/Contents/MacOS/Other\n"
        "  88     2048 " + mine + "\n"
        "   77        4096    /System/Library/CoreServices/Finder.app/Contents/MacOS/Finder   \n"
        "  78 1024 /System/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal\n"
        "  79 1024 /Developer/Applications/Tool.app.app/Contents/MacOS/Tool\n");
    // Only bundles under /Applications, this home's Applications, /System/Library/CoreServices,
    // /System/Applications and /Developer/Applications are kept. /opt, /usr/local, another user's
    // home, the Quvel bundle and bundle-less programs are dropped. The two Safari rows merge into
    // (812344 + 102400) KiB. The equal Terminal and Tool rows keep their first-seen order.
    EXPECT_EQ(apps, (std::vector<MemApp>{
                        app(640, "Safari", (812344 + 102400) * 1024ull, "/Applications/Safari.app",
                            "/Applications/Safari.app/Contents/MacOS/Safari"),
                        app(77, "Finder", 4096 * 1024, "/System/Library/CoreServices/Finder.app",
                            "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"),
                        app(88, "Mine", 2048 * 1024, home.home() + "/Applications/Mine.app", mine),
                        app(78, "Terminal", 1024 * 1024, "/System/Applications/Utilities/Terminal.app",
                            "/System/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal"),
                        app(79, "Tool", 1024 * 1024, "/Developer/Applications/Tool.app.app",
                            "/Developer/Applications/Tool.app.app/Contents/MacOS/Tool"),
                    }));
    // ps runs once, listing every process with pid, rss and comm.
    EXPECT_EQ(ps.calls(), (Calls{{"axm", "-o", "pid,rss,comm"}}));
}

// An app's row names its main program, the one directly in Contents/MacOS and, among
// several there, the one named after the app, wherever it comes in the listing; with no
// main program listed the row names the first process seen and reaches none.
TEST_F(TopApps, EachRowNamesItsAppsMainProcess) {
    auto apps = listing(
        "  810  900000 /Applications/Slack.app/Contents/Frameworks/Slack Helper.app/Contents/MacOS/Slack Helper\n"
        "  820  500000 /Applications/Chat.app/Contents/MacOS/chat-launcher\n"
        "  811  400000 /Applications/Slack.app/Contents/MacOS/Slack\n"
        "  821  300000 /Applications/Chat.app/Contents/MacOS/Chat\n"
        "  822  200000 /Applications/Chat.app/Contents/MacOS/Other\n"
        "  830  100000 /Applications/Mail.app/Contents/XPCServices/Fetch.xpc/Contents/MacOS/Fetch\n");
    // The Slack row takes pid 811 from its Contents/MacOS program and adds its helper: 900000 +
    // 400000 KiB. Chat has three programs in Contents/MacOS, and the one named Chat supplies 821.
    // Mail lists only an XPC service, so it keeps the first pid seen, 830, and an empty
    // executable.
    EXPECT_EQ(apps, (std::vector<MemApp>{
                        app(811, "Slack", 1300000 * 1024ull, "/Applications/Slack.app",
                            "/Applications/Slack.app/Contents/MacOS/Slack"),
                        app(821, "Chat", 1000000 * 1024ull, "/Applications/Chat.app",
                            "/Applications/Chat.app/Contents/MacOS/Chat"),
                        app(830, "Mail", 100000 * 1024ull, "/Applications/Mail.app", ""),
                    }));
}

// Rows are skipped for a non-numeric or out-of-range pid (2147483648 = 2^31), a negative or
// missing rss, or a blank line. E's 2^54 KiB times 1024 reaches 2^64 and saturates.
TEST_F(TopApps, SkipsRowsThatDoNotRead) {
    auto apps = listing(
        "  x1    100 /Applications/A.app/Contents/MacOS/A\n"
        "  2     -100 /Applications/B.app/Contents/MacOS/B\n"
        "  3     /Applications/C.app/Contents/MacOS/C\n"
        "  2147483648 100 /Applications/D.app/Contents/MacOS/D\n"
        "  5 18014398509481984 /Applications/E.app/Contents/MacOS/E\n"
        "\n"
        "  6 1 /Applications/F.app/Contents/MacOS/F\n");
    // Only the E and F rows survive.
    ASSERT_EQ(apps.size(), 2u);
    // Kibibytes times 1024 stop at the largest value.
    EXPECT_EQ(apps[0], app(5, "E", MAX, "/Applications/E.app", "/Applications/E.app/Contents/MacOS/E"));
    EXPECT_EQ(apps[1], app(6, "F", 1024, "/Applications/F.app", "/Applications/F.app/Contents/MacOS/F"));
}

// Odd i gets 5 KiB and even i gets 6, so the five apps of 6 come first in listing order, followed
// by the first three apps of 5.
TEST_F(TopApps, KeepsTheEightLargestInFirstSeenOrderOnTies) {
    std::string rows;
    for (int i = 1; i <= 10; ++i) {
        // Apps 1 to 10, sizes 5, 6, 5, 6, ...: the five of size 6, then the first three of 5.
        rows += "  " + std::to_string(i) + " " + std::to_string(i % 2 ? 5 : 6) + " /Applications/App" +
                std::to_string(i) + ".app/Contents/MacOS/x\n";
    }
    auto apps = listing(rows);
    std::vector<std::string> names;
    for (const auto& app : apps) names.push_back(app.name);
    EXPECT_EQ(names, (std::vector<std::string>{"App2", "App4", "App6", "App8", "App10", "App1", "App3", "App5"}));
}

// A ps that cannot start yields an empty list rather than an error.
TEST(TopAppsAbsent, PsThatCannotStartListsNothing) {
    support::TempHome home;
    support::redirect_to_missing("ps");
    EXPECT_TRUE(monitor::top_apps().empty());
}

// The panel figures from fixture tools: sysctl answers the pressure first, then the size.
class MemStatsFigures : public testing::Test {
protected:
    support::TempHome home;
    FixtureTool sysctl{"sysctl"}, vm_stat{"vm_stat"}, ps{"ps"};
};

// The trimmed text must be exactly 4 or 2 to raise the level. 04, 3, words and empty output all
// stay normal.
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
    const std::uint64_t used = (151399 + 285735 + 178236) * samples::PAGE;
    // Worked shares: used × 3 gives 300 / 3 = 33, and used / 2 is capped at 100. A memsize of 0 or
    // empty output returns 0 before vm_stat runs, hence 0 runs.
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
    // 4 GiB used of 8 GiB gives 50, and 2 gives elevated.
    sysctl.set_stdout("2\n", 1).set_stdout("8589934592\n", 2);
    vm_stat.set_stdout("Pages wired down: 1048576.\nPages active: 0.\nPages occupied by compressor: 0.\n");
    ps.set_stdout("  PID    RSS COMM\n 501 1024 /Applications/Notes.app/Contents/MacOS/Notes\n");
    auto stats = monitor::mem_stats();
    Json json = stats;
    json["cpu_pct"] = 0;  // the host's own counters
    EXPECT_EQ(json.dump(), R"({"pressure":"elevated","mem_used_pct":50,"cpu_pct":0,)"
                           R"("top_apps":[{"pid":501,"name":"Notes","mem_bytes":1048576,)"
                           R"("bundle":"/Applications/Notes.app","start_time":0,)"
                           R"("executable":"/Applications/Notes.app/Contents/MacOS/Notes","quittable":false}]})");
    // The page asks for the app's icon with its bundle: a path in its wire form.
    EXPECT_EQ(Json(monitor::MemApp{1, "A", 0, "/Applications/100% A.app", 0, {}, false}).at("bundle"),
              "/Applications/100%25 A.app");
    EXPECT_LE(stats.cpu_pct, 100u);
    // The pressure query runs first and the size query second.
    EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "kern.memorystatus_vm_pressure_level"}, {"-n", "hw.memsize"}}));
}

// Each of the three programs fails to start, yet mem_stats still returns its fallback record.
TEST(MemStatsAbsent, EveryToolMissingGivesTheUnknownValues) {
    support::TempHome home;
    for (auto name : {"sysctl", "vm_stat", "ps"}) support::redirect_to_missing(name);
    auto stats = monitor::mem_stats();
    EXPECT_EQ(stats.pressure, "normal");
    EXPECT_EQ(stats.mem_used_pct, 0u);
    EXPECT_TRUE(stats.top_apps.empty());
}

}  // namespace
