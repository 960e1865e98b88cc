// How ps rows become groups, which process Quvel may ask to quit, and how the process asked is
// matched to the one listed.
#include "monitor/process_groups.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "monitor/health.h"
#include "support/fixture_tool.h"

namespace {

using monitor::Asker;
using monitor::ProcessIdentity;
using monitor::ProcInfo;
using platform::ProcessFacts;
using support::FixtureTool;
using Calls = FixtureTool::Calls;
// Summed memory that overflows 64 bits is expected to stop here.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

// Every case shares one start time and program and varies only the pid, user, parent and kernel
// flag.
ProcessFacts facts(std::int32_t pid, std::uint32_t uid, std::int32_t parent, bool kernel = false) {
    return ProcessFacts{pid, 7000, "/Applications/Notes.app/Contents/MacOS/Notes", uid, parent, kernel};
}

TEST(QuitRefusal, OnlyTheUsersOwnProgramsOutsideQuvelsFamily) {
    // Quvel is 500 of user 501; 600 is its web process, 700 a process that 600 started.
    const std::map<std::int32_t, std::int32_t> parents = {{600, 500}, {700, 600}, {800, 1}, {500, 90}, {90, 1}};
    // The asker is pid 500 of user 501. Its parent lookup reads the map, and an unknown pid gives
    // nullopt.
    Asker quvel{500, 501, [&](std::int32_t pid) -> std::optional<std::int32_t> {
                    auto found = parents.find(pid);
                    if (found == parents.end()) return std::nullopt;
                    return found->second;
                }};
    struct Case {
        ProcessFacts facts;
        std::optional<std::string> refusal;
    };
    // Pids 0 and 1 and kernel processes are refused first, whatever their user. The asker and
    // anything whose parent chain reaches 500 (701 → 700 → 600 → 500) are refused next. Other
    // users' processes are refused too. A chain that breaks at an unreadable parent counts as
    // outside the family.
    const Case cases[] = {
        {facts(800, 501, 1), std::nullopt},
        {facts(801, 501, 800), std::nullopt},
        {facts(1, 501, 0), "That is not a process Quvel will signal."},
        {facts(0, 0, 0), "That is not a process Quvel will signal."},
        {facts(2, 0, 0, true), "That is not a process Quvel will signal."},
        {facts(900, 501, 2, true), "That is not a process Quvel will signal."},
        {facts(500, 501, 90), "Quvel will not quit itself from here."},
        {facts(600, 501, 500), "Quvel will not quit itself from here."},
        {facts(701, 501, 700), "Quvel will not quit itself from here."},
        {facts(802, 0, 1), "Quvel only quits your own apps."},
        {facts(803, 65534, 800), "Quvel only quits your own apps."},
        // A parent that cannot be read ends the search: not Quvel's.
        {facts(804, 501, 4242), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::refusal(c.facts, quvel), c.refusal) << c.facts.pid;

    // A loop in what was read ends the search too.
    Asker looping{500, 501, [](std::int32_t pid) -> std::optional<std::int32_t> { return pid == 10 ? 11 : 10; }};
    // 10 and 11 name each other as parent, so the walk from 805 never reaches 500. It stops and
    // gives no refusal.
    EXPECT_EQ(monitor::refusal(facts(805, 501, 10), looping), std::nullopt);
}

TEST(SameProcess, IdStartTimeAndProgramMustAllMatch) {
    const ProcessFacts now{4242, 7000, "/Applications/Notes.app/Contents/MacOS/Notes", 501, 1, false};
    struct Case {
        ProcessIdentity listed;
        bool same;
    };
    // Pid, start time and program must all equal the current facts: one differing field, or an
    // empty listed program, means a different process.
    const Case cases[] = {
        {{4242, 7000, "/Applications/Notes.app/Contents/MacOS/Notes"}, true},
        {{4242, 6999, "/Applications/Notes.app/Contents/MacOS/Notes"}, false},
        {{4242, 7000, "/Applications/Editor.app/Contents/MacOS/Editor"}, false},
        {{4243, 7000, "/Applications/Notes.app/Contents/MacOS/Notes"}, false},
        {{4242, 7000, ""}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::same_process(c.listed, now), c.same) << c.listed.start_time;
    // A program path that is not UTF-8 is listed with its invalid bytes replaced.
    ProcessFacts odd = now;
    // A lone byte that is not valid UTF-8 is matched against the listed path, where the
    // replacement sequence stands in its place.
    odd.executable = "/opt/caf\xe9/run";
    EXPECT_TRUE(monitor::same_process({4242, 7000, "/opt/caf\xef\xbf\xbd/run"}, odd));
    // No program that can be read is no match, even against an empty listing.
    ProcessFacts unreadable = now;
    // An empty current program never matches, even an empty listed one.
    unreadable.executable.clear();
    EXPECT_FALSE(monitor::same_process({4242, 7000, ""}, unreadable));
}

TEST(MainProgram, IsDirectlyInTheBundlesContentsMacOS) {
    struct Case {
        std::string bundle, path;
        bool main;
    };
    // The path must be the bundle, then /Contents/MacOS/, then one non-empty name with no further
    // slash. A longer folder name such as .appx, another subfolder, or an empty bundle do not
    // count.
    const Case cases[] = {
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/Slack", true},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/Launcher", true},
        {"/Applications/Slack.app",
         "/Applications/Slack.app/Contents/Frameworks/Slack Helper.app/Contents/MacOS/Slack Helper", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/bin/tool", false},
        {"/Applications/Slack.app", "/Applications/Slack.appx/Contents/MacOS/Slack", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/Resources/Slack", false},
        {"", "/usr/bin/slack", false},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::main_program_of(c.bundle, c.path), c.main) << c.path;
}

class ProcessGroups : public testing::Test {
protected:
    std::vector<ProcInfo> groups(const std::string& rows) {
        // The header carries the %CPU column between PID and RSS, matching what process_groups
        // asks ps for.
        ps.set_stdout("  PID  %CPU    RSS COMM\n" + rows);
        return monitor::process_groups();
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
    // The pids of the members, in listing order; a group of one has none.
    std::vector<std::int32_t> members;

    // Field-wise comparison lets EXPECT_EQ compare whole vectors of groups.
    bool operator==(const Group&) const = default;
};
// googletest finds this overload by argument-dependent lookup and uses it to print a Group in
// failure messages.
void PrintTo(const Group& g, std::ostream* out) {
    *out << g.pid << " " << g.name << " " << g.cpu_pct << " " << g.mem_bytes << " " << g.command << " [" << g.bundle
         << "] " << g.count << " [" << g.executable << "] " << testing::PrintToString(g.members);
}

// Reduces each group to its ids while checking that every member is a single flat record. Nothing
// is read from the system here, so quittable stays false and the start time stays 0.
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
    // The three Safari rows sum to 10.5 + 2.0 + 0.5 = 13.0 and take pid 640 from the main program.
    // The two zsh rows sum to 4.1 and carry the later id, 399, with no executable. The Notes
    // copies in two places stay apart. Box has no main program, so it keeps its first row's id,
    // 780, and that row's command, Sync, with an empty executable.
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
    // Members keep their own per-row cpu and memory, not the group's sums.
    EXPECT_EQ(found[1].members[0].cpu_pct, 4.0f);
    EXPECT_EQ(found[1].members[0].mem_bytes, 2048u * 1024);
    // ps lists every process by pid, pcpu, rss and comm, with -r.
    EXPECT_EQ(ps.calls(), (Calls{{"-Aeo", "pid,pcpu,rss,comm", "-r"}}));
}

TEST_F(ProcessGroups, RowsThatDoNotReadAreSkipped) {
    // Rows are dropped for a non-numeric or nan share, a negative rss, a missing command, a pid of
    // 2^31 or a blank line. Row 15's 2^54 KiB × 1024 saturates to MAX.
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

TEST_F(ProcessGroups, SharesSummedBeyondAFloatStayTheLargestFloat) {
    constexpr float LARGEST = std::numeric_limits<float>::max();
    // 3e38 + 3e38 exceeds the largest float, so each sum is clamped to ±LARGEST rather than
    // becoming infinite.
    auto found = groups(
        "  1 3e38 100 /bin/a\n"
        "  2 3e38 100 /bin/a\n"
        "  3 -3e38 100 /bin/b\n"
        "  4 -3e38 100 /bin/b\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].cpu_pct, LARGEST);
    EXPECT_EQ(found[1].cpu_pct, -LARGEST);
    // Because the sum is clamped, it stays a JSON number.
    EXPECT_TRUE(Json(found[0])["cpu_pct"].is_number());
}

TEST_F(ProcessGroups, FifteenAreListedWhileTheLeaderMayComeLater) {
    std::string rows;
    // Shares fall from 40 to 1, so App30, the largest by memory, lies beyond the first fifteen
    // groups.
    for (int i = 0; i < 40; ++i) {
        // Busiest first; the app that holds the most memory is the 31st group.
        rows += "  " + std::to_string(100 + i) + " " + std::to_string(40 - i) + ".0 " +
                std::to_string(i == 30 ? 900000 : 1000) + " /Applications/App" + std::to_string(i) +
                ".app/Contents/MacOS/App\n";
    }
    auto found = groups(rows);
    ASSERT_EQ(found.size(), 40u);
    auto leader = monitor::mem_leader(found);
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->name, "App30");

    // The panel's listing reads none of these rows as an app's.
    FixtureTool sysctl("sysctl"), vm_stat("vm_stat"), pmset("pmset"), ioreg("ioreg"), netstat("netstat");
    // The other programs are fixtures with no output set. The health record lists the fifteen
    // busiest groups but still finds the leader among all forty.
    auto health = monitor::system_health();
    ASSERT_EQ(health.processes.size(), 15u);
    EXPECT_EQ(health.processes.front().name, "App0");
    EXPECT_EQ(health.processes.back().name, "App14");
    ASSERT_TRUE(health.mem_leader);
    EXPECT_EQ(health.mem_leader->name, "App30");
}

TEST_F(ProcessGroups, TheLeaderIsTheLaterOfEqualGroupsAndAlwaysAnApp) {
    // A and B tie at 500 KiB and the later one, B, wins. /usr/bin/big is larger but is not an app.
    // With no app rows, or no groups at all, there is no leader.
    auto tie = groups(
        "  1 9.0 500 /Applications/A.app/Contents/MacOS/A\n"
        "  2 5.0 900 /usr/bin/big\n"
        "  3 4.0 500 /Applications/B.app/Contents/MacOS/B\n"
        "  4 1.0 100 /Applications/C.app/Contents/MacOS/C\n");
    ASSERT_EQ(monitor::mem_leader(tie).value_or(ProcInfo{}).name, "B");
    EXPECT_FALSE(monitor::mem_leader(groups("  2 5.0 900 /usr/bin/big\n")).has_value());
    EXPECT_FALSE(monitor::mem_leader({}).has_value());
}

TEST_F(ProcessGroups, EqualCpuKeepsTheListingsOrder) {
    // Groups are ordered by summed share, highest first. e's two rows sum to 2.0 and tie c, and e
    // comes first because its first row is listed first. The e group carries its later row's id,
    // 1.
    auto found = groups(
        "  5 1.0 1 /bin/e\n"
        "  3 2.0 1 /bin/c\n"
        "  4 1.0 1 /bin/d\n"
        "  1 1.0 1 /bin/e\n");
    std::vector<std::string> names;
    for (const auto& group : found) names.push_back(group.name + ":" + std::to_string(group.pid));
    EXPECT_EQ(names, (std::vector<std::string>{"e:1", "c:3", "d:4"}));
}

}  // namespace
