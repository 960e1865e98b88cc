// The Linux stand-ins for macOS's system tools: what they print, how they refuse, and that
// the monitor reads this machine's own figures through them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "commands/dispatch.h"
#include "core/files.h"
#include "monitor/apps.h"
#include "monitor/battery.h"
#include "monitor/memory.h"
#include "monitor/readings.h"
#include "stats/device.h"
#include "stats/swap.h"
#include "support/fake_app.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "support/waits.h"
#include "sysbin.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

sysbin::Output run(std::string_view tool, std::vector<std::string> args) {
    auto command = sysbin::cmd(tool);
    command.args = std::move(args);
    auto output = sysbin::run(command, 20s);
    EXPECT_TRUE(output.has_value()) << tool;
    return output.value_or(sysbin::Output{});
}

std::string proc(const std::string& path) { return files::read_regular(path).value_or(""); }

std::uint64_t meminfo_kib(const std::string& name) {
    std::istringstream in(proc("/proc/meminfo"));
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == name + ":") return value;
    }
    return 0;
}

// Installed memory as the kernel's memory blocks tell it: the block size times the blocks
// online. Where this machine shows no blocks, the stand-in may have read the firmware's
// table (as root) or fallen back on MemTotal; nothing is answered then.
std::optional<std::uint64_t> online_block_bytes() {
    const std::string folder = "/sys/devices/system/memory";
    auto size_text = files::read_regular(folder + "/block_size_bytes");
    if (!size_text) return std::nullopt;
    std::uint64_t block = std::stoull(*size_text, nullptr, 16), online = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename();
        if (name.starts_with("memory") && name.size() > 6 && std::isdigit(static_cast<unsigned char>(name[6])) &&
            proc(entry.path().string() + "/online") == "1\n") {
            ++online;
        }
    }
    if (online == 0) return std::nullopt;
    return block * online;
}

// hw.memsize is the installed memory: the online blocks where there are any, and never less
// than the memory the kernel manages.
void expect_installed_memory(std::uint64_t memsize) {
    if (auto blocks = online_block_bytes()) {
        EXPECT_EQ(memsize, *blocks);
    } else {
        EXPECT_GE(memsize, meminfo_kib("MemTotal") * 1024);
    }
}

std::string os_version() {
    std::istringstream in(proc("/etc/os-release"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("VERSION_ID=")) continue;
        std::string value = line.substr(11);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

// Bytes in and out of the interfaces backed by an Ethernet-like device, as the kernel counts them.
std::pair<std::uint64_t, std::uint64_t> hardware_traffic() {
    std::istringstream in(proc("/proc/net/dev"));
    std::string line;
    std::uint64_t rx = 0, tx = 0;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        struct stat device {};
        bool hardware = stat(("/sys/class/net/" + name + "/device").c_str(), &device) == 0;
        if (!hardware || proc("/sys/class/net/" + name + "/type") != "1\n") continue;
        std::istringstream figures(line.substr(colon + 1));
        std::uint64_t f[16] = {};
        for (auto& v : f) figures >> v;
        rx += f[0];
        tx += f[8];
    }
    return {rx, tx};
}

std::pair<double, double> one_minute_load() {
    double load = std::stod(proc("/proc/loadavg"));
    return {load, load};
}

Json call(std::string_view name) {
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, name, Json::object(), [&](commands::Outcome o) { reply = std::move(o); });
    EXPECT_TRUE(reply && *reply) << name;
    return reply && *reply ? **reply : Json();
}

// Whether the snapshot's share of memory in use is its bytes in use over its total, to the
// point or two memory moves between the two readings.
bool share_agrees(const Json& health) {
    auto total = health["mem_total"].get<std::uint64_t>();
    if (total == 0) return false;
    auto share = static_cast<int>(health["mem_used"].get<std::uint64_t>() * 100 / total);
    return std::abs(health["mem_used_pct"].get<int>() - share) <= 2;
}

TEST(MonitorStandins, TheHealthScreenShowsThisMachinesFigures) {
    support::TempHome home;
    // A reading whose tool ran out of time on a loaded machine falls back to nothing, as it
    // should; the figures are checked on a snapshot where every tool answered.
    std::pair<std::uint64_t, std::uint64_t> before, after;
    double load_before = 0, load_after = 0;
    Json health;
    for (int attempt = 0; attempt < 3; ++attempt) {
        before = hardware_traffic();
        load_before = one_minute_load().first;
        health = call("system_health");
        load_after = one_minute_load().first;
        after = hardware_traffic();
        if (health["mem_used"].get<std::uint64_t>() > 0 && share_agrees(health)) break;
    }

    expect_installed_memory(health["mem_total"].get<std::uint64_t>());
    EXPECT_EQ(health["cpu_cores"], sysconf(_SC_NPROCESSORS_ONLN));
    double load = health["load_avg"].get<double>();
    EXPECT_GE(load, std::min(load_before, load_after) - 0.01);
    EXPECT_LE(load, std::max(load_before, load_after) + 0.01);
    EXPECT_GE(health["net_rx_bytes"].get<std::uint64_t>(), before.first);
    EXPECT_LE(health["net_rx_bytes"].get<std::uint64_t>(), after.first);
    EXPECT_GE(health["net_tx_bytes"].get<std::uint64_t>(), before.second);
    EXPECT_LE(health["net_tx_bytes"].get<std::uint64_t>(), after.second);
    EXPECT_GT(health["mem_used"].get<std::uint64_t>(), 0u);
    EXPECT_LE(health["mem_used"].get<std::uint64_t>(), health["mem_total"].get<std::uint64_t>());
    EXPECT_GT(health["mem_inactive"].get<std::uint64_t>() + health["mem_cached"].get<std::uint64_t>(), 0u);
    EXPECT_THAT(health["pressure"].get<std::string>(), MatchesRegex("normal|elevated|high"));
    // An idle machine just after its page cache was dropped can truly use under 1 %.
    EXPECT_TRUE(share_agrees(health)) << health.dump();
    // No registry of batteries here; pmset speaks for the power supplies.
    EXPECT_TRUE(health["battery_cycles"].is_null());

    // This test's own process is among the groups, named after its executable.
    ASSERT_FALSE(health["processes"].empty());
    // Only a process inside an app bundle can lead. Ordinary Linux processes never do, though
    // another test's fake app may be running on this machine at the same time.
    if (!health["mem_leader"].is_null()) {
        EXPECT_THAT(health["mem_leader"]["bundle"].get<std::string>(), HasSubstr(".app"));
        EXPECT_NE(health["mem_leader"]["pid"].get<int>(), getpid());
    }

    // Swap, in the two readers' units.
    double total_mib = meminfo_kib("SwapTotal") / 1024.0;
    double used_mib = (meminfo_kib("SwapTotal") - meminfo_kib("SwapFree")) / 1024.0;
    auto swap = stats::swap_info();
    EXPECT_NEAR(static_cast<double>(swap.total_bytes), total_mib * 1048576.0, 0.006 * 1048576.0);
    EXPECT_NEAR(static_cast<double>(swap.used_bytes), used_mib * 1048576.0, 0.006 * 1048576.0 + 64 * 1048576.0);
    EXPECT_NEAR(static_cast<double>(health["swap_used"].get<std::uint64_t>()), used_mib * 1e6, 0.006e6 + 64e6);
}

TEST(MonitorStandins, TheDeviceFiguresAreThisMachines) {
    support::TempHome home;
    auto device = stats::device_info();
    EXPECT_EQ(device.macos, os_version());
    auto memsize = monitor::sysctl_num("hw.memsize");
    ASSERT_TRUE(memsize);
    expect_installed_memory(*memsize);
    EXPECT_EQ(device.memory, std::to_string(*memsize >> 30) + " GB");  // "24 GB" on a 24 GiB machine
    std::istringstream cpus(proc("/proc/cpuinfo"));
    std::string line, brand;
    while (std::getline(cpus, line) && brand.empty()) {
        if (line.starts_with("model name")) brand = line.substr(line.find(':') + 2);
    }
    EXPECT_EQ(device.chip, brand);
    EXPECT_EQ(device.serial, "");  // no I/O registry here
}

TEST(MonitorStandins, ThePanelShowsMemoryAndCpu) {
    support::TempHome home;
    // As above: a tool that ran out of time on a loaded machine gives no figure, so the
    // figures are checked on a reading where every tool answered.
    Json panel;
    int expected_pct = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        panel = call("mem_stats");
        auto used = monitor::mem_used_bytes();
        auto total = monitor::sysctl_num("hw.memsize");
        expected_pct = used && total ? static_cast<int>(*used * 100 / *total) : -10;
        if (std::abs(panel["mem_used_pct"].get<int>() - expected_pct) <= 2) break;
    }
    EXPECT_NEAR(panel["mem_used_pct"].get<int>(), expected_pct, 2);
    EXPECT_LE(panel["cpu_pct"].get<std::uint32_t>(), 100u);
    EXPECT_EQ(panel["top_apps"], Json::array());  // nothing lives in an app bundle here
}

TEST(MonitorStandins, EachPrintsMacOSLayout) {
    auto load = run("sysctl", {"-n", "vm.loadavg"});
    EXPECT_THAT(load.out, MatchesRegex(R"(\{ [0-9]+\.[0-9][0-9] [0-9]+\.[0-9][0-9] [0-9]+\.[0-9][0-9] \}
)"));
    auto swap = run("sysctl", {"vm.swapusage"});
    EXPECT_THAT(swap.out,
                MatchesRegex(R"(vm\.swapusage: total = [0-9]+\.[0-9][0-9]M  used = [0-9]+\.[0-9][0-9]M  free = [0-9]+\.[0-9][0-9]M  
)"));
    auto several = run("sysctl", {"-n", "hw.memsize", "hw.ncpu"});
    EXPECT_THAT(several.out, MatchesRegex("[0-9]+\n" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + "\n"));
    EXPECT_THAT(run("sysctl", {"-n", "kern.memorystatus_vm_pressure_level"}).out, MatchesRegex("[124]\n"));

    auto vm = run("vm_stat", {});
    std::istringstream rows(vm.out);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "Mach Virtual Memory Statistics: (page size of " + std::to_string(sysconf(_SC_PAGESIZE)) + " bytes)");
    std::vector<std::string> labels;
    while (std::getline(rows, row)) {
        EXPECT_THAT(row, MatchesRegex(R"([A-Za-z"][-A-Za-z" ]+: +[0-9]+\.)")) << row;
        EXPECT_EQ(row.size(), 47u) << row;
        labels.push_back(row.substr(0, row.find(':')));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Pages free", "Pages active", "Pages inactive", "Pages speculative", "Pages throttled",
                          "Pages wired down", "Pages purgeable", "\"Translation faults\"", "Pages copy-on-write",
                          "Pages zero filled", "Pages reactivated", "Pages purged", "File-backed pages",
                          "Anonymous pages", "Pages stored in compressor", "Pages occupied by compressor",
                          "Decompressions", "Compressions", "Pageins", "Pageouts", "Swapins", "Swapouts"}));

    auto netstat = run("netstat", {"-ib"});
    EXPECT_THAT(netstat.out, StartsWith("Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes    "
                                        "Opkts Oerrs     Obytes  Coll\nlo0        "));
    // The loopback's link row has no hardware address: its counters follow at once.
    std::string loopback = netstat.out.substr(netstat.out.find('\n') + 1);
    loopback = loopback.substr(0, loopback.find('\n'));
    EXPECT_THAT(loopback, MatchesRegex("lo0 +[0-9]+ +<Link#[0-9]+> {20,}[0-9]+ +0 +[0-9]+ +[0-9]+ +0 +[0-9]+ +0"));

    EXPECT_EQ(run("sw_vers", {"-productVersion"}).out, os_version() + "\n");

    auto pressure = run("memory_pressure", {"-Q"});
    EXPECT_THAT(pressure.out, MatchesRegex("The system has " + std::to_string(meminfo_kib("MemTotal") * 1024) +
                                           R"( \([0-9]+ pages with a page size of [0-9]+\)\.
System-wide memory free percentage: [0-9]+%
)"));
    EXPECT_THAT(run("memory_pressure", {}).out, HasSubstr("\nPage Q counts:\nPages active: "));

    EXPECT_THAT(run("pmset", {"-g", "batt"}).out, StartsWith("Now drawing from '"));
}

TEST(MonitorStandins, PsListsEveryProcessInItsOrder) {
    auto by_memory = run("ps", {"axm", "-o", "pid,rss,comm"});
    EXPECT_THAT(by_memory.out, StartsWith("  PID    RSS COMM\n"));
    auto by_cpu = run("ps", {"-Aeo", "pid,pcpu,rss,comm", "-r"});
    EXPECT_THAT(by_cpu.out, StartsWith("  PID  %CPU    RSS COMM\n"));

    // This process is listed with its executable's path, and the rows come in their order.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(n, 0);
    std::string path(self, static_cast<std::size_t>(n));
    std::istringstream rows(by_cpu.out);
    std::string row;
    std::getline(rows, row);
    double previous = 1e9;
    bool mine = false;
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        long pid = 0;
        double cpu = 0;
        std::uint64_t rss = 0;
        ASSERT_TRUE(fields >> pid >> cpu >> rss) << row;
        EXPECT_LE(cpu, previous) << row;
        previous = cpu;
        if (pid == getpid()) {
            mine = true;
            EXPECT_THAT(row, testing::EndsWith(" " + path));
        }
    }
    EXPECT_TRUE(mine);
}

// A program whose path holds a line break and text that reads like a row of its own.
TEST(MonitorStandins, APathCannotForgeARowOfTheListing) {
    support::TempHome home;
    std::string forged = home.root() + "/odd\n  4242 999999 /Applications/Evil.app/Contents/MacOS";
    std::filesystem::create_directories(forged);
    std::string program = forged + "/Evil";
    std::filesystem::copy_file("/bin/sleep", program);
    pid_t pid = 0;
    char* args[] = {program.data(), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ), 0);
    // Wait until the kernel shows the new program.
    for (auto until = std::chrono::steady_clock::now() + support::SYSTEM_WAIT; std::chrono::steady_clock::now() < until;) {
        char target[4096];
        ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == program) break;
        std::this_thread::sleep_for(10ms);
    }
    auto listing = run("ps", {"axm", "-o", "pid,rss,comm"});
    auto apps = monitor::top_apps();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    EXPECT_THAT(listing.out, HasSubstr("/odd\\012  4242 999999 /Applications/Evil.app/Contents/MacOS/Evil\n"));
    EXPECT_TRUE(apps.empty());
}

TEST(MonitorStandins, WhatTheyDoNotKnowFailsAsOnAMac) {
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        std::string err;  // the start of standard error
    };
    const Case cases[] = {
        {"sysctl", {"-n", "no.such.variable"}, "sysctl: unknown oid 'no.such.variable'\n"},
        {"sysctl", {"-n", "hw.memsize=1"}, "sysctl: oid 'hw.memsize' is read only\n"},
        {"sysctl", {"-a"}, "sysctl: illegal option -- a\nusage: sysctl "},
        {"sysctl", {}, "usage: sysctl "},
        {"vm_stat", {"1"}, "usage: vm_stat [[-c count] interval]\n"},
        {"pmset", {"-a", "sleep", "0"}, "Usage: pmset "},
        {"pmset", {"-g"}, "Usage: pmset "},
        {"netstat", {"-rn"}, "usage: netstat "},
        {"sw_vers", {}, "Usage: sw_vers "},
        {"sw_vers", {"-buildVersion"}, "Usage: sw_vers "},
        {"memory_pressure", {"-l", "critical"}, "Usage: memory_pressure "},
        {"ps", {"aux"}, "ps: illegal option -- u\nusage: ps "},
        {"ps", {"-A", "-o", "pid,user"}, "ps: user: keyword not found\n"},
        {"ps", {"-o", "pid"}, "usage: ps "},
        {"ps", {"-A"}, "usage: ps "},
    };
    for (const auto& c : cases) {
        auto output = run(c.tool, c.args);
        EXPECT_EQ(output.status, 1) << c.tool << " " << testing::PrintToString(c.args);
        EXPECT_EQ(output.out, "") << c.tool << " " << testing::PrintToString(c.args);
        EXPECT_THAT(output.err, StartsWith(c.err)) << c.tool << " " << testing::PrintToString(c.args);
    }
    // A known name beside an unknown one is still answered.
    auto mixed = run("sysctl", {"-n", "nope", "hw.ncpu"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + "\n");
}

// pmset built once more to read a fixture folder of power supplies beside itself.
class PmsetSupplies : public testing::Test {
protected:
    void SetUp() override {
        folder = home.root() + "/pmset-case";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(QUVEL_PMSET_UNDER_TEST, folder + "/pmset");
        sysbin::testing::redirect("pmset", folder + "/pmset");
    }
    void supply(const std::string& name, const std::map<std::string, std::string>& values) {
        std::string dir = folder + "/power_supply/" + name;
        std::filesystem::create_directories(dir);
        for (const auto& [file, value] : values) std::ofstream(dir + "/" + file) << value << "\n";
    }
    support::TempHome home;
    std::string folder;
};

TEST_F(PmsetSupplies, BatteriesInMacOSWords) {
    struct Case {
        std::string status;
        bool mains;
        std::map<std::string, std::string> extra;
        std::string source, line;
        bool charging;
    };
    const std::map<std::string, std::string> rates = {
        {"energy_now", "30000000"}, {"energy_full", "50000000"}, {"power_now", "10000000"}};
    const Case cases[] = {
        {"Discharging", false, rates, "Battery Power", "85%; discharging; 3:00 remaining", false},
        {"Charging", true, rates, "AC Power", "85%; charging; 2:00 remaining", true},
        {"Full", true, {}, "AC Power", "85%; charged; 0:00 remaining", false},
        {"Not charging", true, {}, "AC Power", "85%; AC attached; not charging", false},
        {"Discharging", false, {}, "Battery Power", "85%; discharging; (no estimate)", false},
        {"Charging", true, {{"charge_now", "1000000"}, {"charge_full", "4000000"}, {"current_now", "2000000"}},
         "AC Power", "85%; charging; 1:30 remaining", true},
        {"Unknown", true, {}, "AC Power", "85%; AC attached; not charging", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder + "/power_supply");
        auto values = c.extra;
        values["type"] = "Battery";
        values["status"] = c.status;
        values["capacity"] = "85";
        supply("BAT0", values);
        supply("AC", {{"type", "Mains"}, {"online", c.mains ? "1" : "0"}});
        supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "20"}, {"status", "Charging"}});
        auto output = run("pmset", {"-g", "batt"});
        EXPECT_EQ(output.out, "Now drawing from '" + c.source + "'\n -InternalBattery-0 (id=1)\t" + c.line +
                                  " present: true\n")
            << c.status;
        auto battery = monitor::battery();
        ASSERT_TRUE(battery) << c.status;
        EXPECT_EQ(battery->pct, 85u);
        EXPECT_EQ(battery->charging, c.charging) << c.status;
    }
}

TEST_F(PmsetSupplies, NoBatteryPrintsTheFirstLineOnly) {
    EXPECT_EQ(run("pmset", {"-g", "batt"}).out, "Now drawing from 'AC Power'\n");
    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    supply("BAT1", {{"type", "Battery"}, {"status", "Discharging"}});  // no charge figure
    EXPECT_EQ(run("pmset", {"-g", "ps"}).out, "Now drawing from 'Battery Power'\n");
    EXPECT_FALSE(monitor::battery());
}

}  // namespace
