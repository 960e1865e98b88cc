/*
 * Tests how the monitor names apps from program paths and how it builds the top-apps list from a
 * `ps` listing. `app_name` and `bundle_of` are checked on paths alone. The `TopApps` fixture
 * points `ps` at a `FixtureTool` under a temporary home, sets the rows it prints and compares the
 * `MemApp` vector that `monitor::top_apps` returns. The cases cover merging processes by bundle,
 * dropping rows outside the accepted application folders, choosing each app's main process,
 * skipping rows that do not parse, clamping sizes and keeping eight apps.
 */
#include "monitor/apps.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;
using monitor::MemApp;
// The value `top_apps` clamps an app's bytes to when a row's kibibytes times 1024 no longer fits
// in 64 bits (the E row below).
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

// A path inside nested bundles takes its name and bundle from the outermost `.app` folder (the
// Chrome helper answers "Google Chrome"). A path that ends at a `.app` folder has no bundle and
// keeps its whole file name.
TEST(AppName, IsTheBundleFolderElseTheFileName) {
    struct Case {
        std::string path, name, bundle;
    };
    // Relative paths work as absolute ones do, and an empty path answers empty strings for both.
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
    // Prefixes the header line `ps` prints, so every case also checks that `top_apps` skips that
    // header before reading rows.
    std::vector<MemApp> listing(std::string rows) {
        ps.set_stdout("  PID    RSS COMM\n" + rows);
        return monitor::top_apps();
    }
    // The home folder's own Applications folder is one of the accepted places (the Mine row).
    support::TempHome home;
    FixtureTool ps{"ps"};
};

// The listing's rows as listed: none of these ids runs the program shown, so none is quittable.
MemApp app(std::int32_t pid, std::string name, std::uint64_t bytes, std::string bundle, std::string main) {
    // The pid is the one the app's row is listed under, which is the main process's pid, not a sum
    // of the merged processes.
    return MemApp{pid, std::move(name), bytes, std::move(bundle), 0, std::move(main), false};
}

// Safari's XPC service is inside Safari.app, so its 102400 KiB adds to the main program's 812344
// under pid 640. The listing drops trustd (no bundle), both Big rows, Quvel itself and another
// user's Applications folder. Finder's row parses despite extra spaces, and Tool.app.app is named
// "Tool".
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
    // Rows are ordered largest first: Safari 914744 KiB, Finder 4096, Mine 2048, then Terminal and
    // Tool at 1024 each, tied and kept in the order they were seen.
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
    // One `ps` run, with exactly these arguments.
    EXPECT_EQ(ps.calls(), (Calls{{"axm", "-o", "pid,rss,comm"}}));
}

// An app's row names its main program, the one directly in Contents/MacOS and, among
// several there, the one named after the app, wherever it comes in the listing; with no
// main program listed the row names the first process seen and reaches none.
TEST_F(TopApps, EachRowNamesItsAppsMainProcess) {
    // Slack's helper comes first and is larger, yet the row takes pid 811 from
    // Contents/MacOS/Slack and sums both processes (900000 + 400000 KiB). Chat has three programs
    // in Contents/MacOS and takes 821, the one named after the app. Mail lists only an XPC
    // service, so it shows pid 830 with an empty main path.
    auto apps = listing(
        "  810  900000 /Applications/Slack.app/Contents/Frameworks/Slack Helper.app/Contents/MacOS/Slack Helper\n"
        "  820  500000 /Applications/Chat.app/Contents/MacOS/chat-launcher\n"
        "  811  400000 /Applications/Slack.app/Contents/MacOS/Slack\n"
        "  821  300000 /Applications/Chat.app/Contents/MacOS/Chat\n"
        "  822  200000 /Applications/Chat.app/Contents/MacOS/Other\n"
        "  830  100000 /Applications/Mail.app/Contents/XPCServices/Fetch.xpc/Contents/MacOS/Fetch\n");
    EXPECT_EQ(apps, (std::vector<MemApp>{
                        app(811, "Slack", 1300000 * 1024ull, "/Applications/Slack.app",
                            "/Applications/Slack.app/Contents/MacOS/Slack"),
                        app(821, "Chat", 1000000 * 1024ull, "/Applications/Chat.app",
                            "/Applications/Chat.app/Contents/MacOS/Chat"),
                        app(830, "Mail", 100000 * 1024ull, "/Applications/Mail.app", ""),
                    }));
}

TEST_F(TopApps, SkipsRowsThatDoNotRead) {
    // Rows are dropped for a pid that is not a number, a negative RSS, a missing RSS, a pid above
    // the 32-bit signed range, and an empty line. E's RSS of 2^54 KiB times 1024 reaches 2^64, so
    // it is kept at MAX and sorts first.
    auto apps = listing(
        "  x1    100 /Applications/A.app/Contents/MacOS/A\n"
        "  2     -100 /Applications/B.app/Contents/MacOS/B\n"
        "  3     /Applications/C.app/Contents/MacOS/C\n"
        "  2147483648 100 /Applications/D.app/Contents/MacOS/D\n"
        "  5 18014398509481984 /Applications/E.app/Contents/MacOS/E\n"
        "\n"
        "  6 1 /Applications/F.app/Contents/MacOS/F\n");
    ASSERT_EQ(apps.size(), 2u);
    // Kibibytes times 1024 stop at the largest value.
    EXPECT_EQ(apps[0], app(5, "E", MAX, "/Applications/E.app", "/Applications/E.app/Contents/MacOS/E"));
    EXPECT_EQ(apps[1], app(6, "F", 1024, "/Applications/F.app", "/Applications/F.app/Contents/MacOS/F"));
}

// Ten apps of sizes 5 and 6. The five of size 6 come first, then the first three of size 5 in
// listing order, with App7 and App9 cut by the limit of eight.
TEST_F(TopApps, KeepsTheEightLargestInFirstSeenOrderOnTies) {
    std::string rows;
    // Odd i gets 5 KiB and even i gets 6 KiB, each in its own bundle.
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

// A `ps` that cannot start answers an empty list rather than an error.
TEST(TopAppsAbsent, PsThatCannotStartListsNothing) {
    support::TempHome home;
    support::redirect_to_missing("ps");
    EXPECT_TRUE(monitor::top_apps().empty());
}

}  // namespace
