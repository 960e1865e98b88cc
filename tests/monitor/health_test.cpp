/*
 * Tests `system_health`, the full snapshot built from `sysctl`, `vm_stat`, `ps`, `pmset`, `ioreg`
 * and `netstat` fixtures. `SetUp` primes Mac-like answers. One test compares the snapshot's JSON
 * text, after zeroing the figures that come from this host, and then counts each tool's calls. The
 * others check that hung tools and missing tools only empty their figures: the snapshot still
 * answers every key.
 */
#include "monitor/health.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "monitor/samples.h"
#include "platform/volume.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

// Every tool pointed at a fixture that answers as a Mac does. The readings run side by side,
// so sysctl answers each question by its arguments; pmset's two runs keep their order.
class HealthSnapshot : public testing::Test {
protected:
    void SetUp() override {
        // hw.memsize gives 17179869184 bytes, which is both mem_total and the divisor of
        // mem_used_pct.
        sysctl.set_stdout_for({"-n", "kern.memorystatus_vm_pressure_level"}, "1\n")
            .set_stdout_for({"-n", "hw.memsize"}, "17179869184\n")
            .set_stdout_for({"-n", "vm.swapusage"}, samples::SWAP_USAGE)
            .set_stdout_for({"-n", "vm.loadavg"}, samples::LOAD)
            .set_stdout_for({"-n", "hw.ncpu"}, "10\n");
        vm_stat.set_stdout(samples::VM_STAT);
        // The RSS column is in KiB: 81234 × 1024 gives Safari's 83183616 mem_bytes.
        ps.set_stdout("  PID  %CPU    RSS COMM\n  640  12.3  81234 /Applications/Safari.app/Contents/MacOS/Safari\n"
                      "  88   0.1   1024 /usr/sbin/distnoted\n");
        // The two runs differ on purpose: the expected snapshot takes battery_pct 85 from the
        // first run and battery_charging true from the second.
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

TEST_F(HealthSnapshot, EveryFigureInItsKeyOrder) {
    auto health = monitor::system_health();
    Json json = health;
    EXPECT_LE(health.cpu_pct, 100u);
    // disk_total is read from the real root volume, so it is checked against `volume_number` here
    // and then zeroed for the text comparison.
    EXPECT_EQ(json["disk_total"], volume::volume_number("/", volume::TOTAL_CAPACITY).value_or(0));
    json["cpu_pct"] = 0;      // the host's own counters
    json["disk_total"] = 0;   // the volume's own figures
    json["disk_free"] = 0;
    // mem_used is (151399 + 285735 + 178236) pages of PAGE bytes. mem_used_pct is that times 100,
    // integer-divided by mem_total.
    const std::uint64_t page = samples::PAGE;
    // The two process rows keep ps's order, and mem_leader repeats the Safari row, which leads
    // here in both memory and CPU.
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
    // A multiset, because the parallel readings call `sysctl` in no fixed order. hw.memsize is
    // asked twice.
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
    // `pmset` runs twice and `vm_stat` four times within a single snapshot.
    EXPECT_EQ(pmset.call_count(), 2u);
    EXPECT_EQ(vm_stat.call_count(), 4u);
}

// Every tool sleeps 30 s while run limits are capped at 300 ms, so each reading times out.
// Pressure falls back to "normal", numbers to zero and optional figures to empty, and the call
// returns without waiting for the tools.
TEST_F(HealthSnapshot, HungToolsGiveUpTheirFiguresAndHoldNothing) {
    for (auto* tool : {&sysctl, &vm_stat, &ps, &pmset, &ioreg, &netstat}) tool->set_delay(std::chrono::seconds(30));
    sysbin::testing::cap_limits(std::chrono::milliseconds(300));
    auto health = monitor::system_health();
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

// With `df` missing too, optional figures become JSON null and counts become 0. The record still
// has all 20 keys.
TEST(HealthAbsent, EveryToolMissingGivesEmptyFiguresAndNoFailure) {
    support::TempHome home;
    for (auto name : {"sysctl", "vm_stat", "ps", "pmset", "ioreg", "netstat", "df"}) support::redirect_to_missing(name);
    Json json = monitor::system_health();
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
