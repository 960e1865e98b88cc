// The monitor's rows, called the way the bridge calls them.
#include <gtest/gtest.h>

#include <thread>

#include "commands/dispatch.h"
#include "support/fake_app.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

using support::FixtureTool;

// Drives commands through `commands::handle` with the real table and a fake app, as the bridge
// does. `call` reads `reply` as soon as `handle` returns, so an answer only counts if the callback
// ran before then.
class MonitorCommands : public testing::Test {
protected:
    std::optional<commands::Outcome> call(std::string_view name, const Json& args = Json::object()) {
        std::optional<commands::Outcome> reply;
        commands::handle(commands::table(), app, name, args, [&](commands::Outcome outcome) { reply = std::move(outcome); });
        return reply;
    }
    // Collects keys in the order the record iterates them, so the comparisons below check key
    // order as well as the set of keys.
    std::vector<std::string> keys(const Json& record) {
        std::vector<std::string> names;
        for (auto it = record.begin(); it != record.end(); ++it) names.push_back(it.key());
        return names;
    }

    support::TempHome home;
    support::FakeApp app;
};

// With every tool missing, both commands still succeed and answer every key. Missing figures never
// turn into a failure.
TEST_F(MonitorCommands, FiguresAnswerTheirRecords) {
    for (auto name : {"sysctl", "vm_stat", "ps", "pmset", "ioreg", "netstat"}) support::redirect_to_missing(name);
    auto panel = call("mem_stats");
    ASSERT_TRUE(panel && *panel);
    EXPECT_EQ(keys(**panel), (std::vector<std::string>{"pressure", "mem_used_pct", "cpu_pct", "top_apps"}));
    auto health = call("system_health");
    ASSERT_TRUE(health && *health);
    EXPECT_EQ(keys(**health),
              (std::vector<std::string>{"pressure", "mem_used_pct", "cpu_pct", "disk_total", "disk_free", "battery_pct",
                                        "battery_charging", "battery_cycles", "battery_health_pct", "swap_used",
                                        "load_avg", "net_rx_bytes", "net_tx_bytes", "processes", "mem_total",
                                        "mem_used", "mem_inactive", "mem_cached", "mem_leader", "cpu_cores"}));
}

// `pid` must be a JSON integer within the 32-bit signed range: 3.5, 2^31, a string and an absent
// `pid` are all refused with the argument named.
TEST_F(MonitorCommands, QuitAppReadsTheListedIdentity) {
    const std::string program = "/Applications/Notes.app/Contents/MacOS/Notes";
    for (const char* args : {R"({"pid":3.5,"startTime":1,"executable":"/x"})",
                             R"({"pid":2147483648,"startTime":1,"executable":"/x"})",
                             R"({"pid":"4242","startTime":1,"executable":"/x"})",
                             R"({"startTime":1,"executable":"/x"})"}) {
        auto reply = call("quit_app", Json::parse(args));
        ASSERT_TRUE(reply) << args;
        ASSERT_FALSE(*reply) << args;
        EXPECT_TRUE(reply->error().starts_with("invalid args `pid` for command `quit_app`")) << reply->error();
    }
    // `startTime` must be a non-negative integer that is present, and a missing `executable` is
    // refused next. Only fully valid arguments reach `quit_app`, whose own answers for pid 1 and
    // an unused pid come back unchanged.
    for (const char* args : {R"({"pid":4242,"startTime":-1,"executable":"/x"})",
                             R"({"pid":4242,"startTime":"7","executable":"/x"})", R"({"pid":4242,"executable":"/x"})"}) {
        auto reply = call("quit_app", Json::parse(args));
        ASSERT_TRUE(reply && !*reply) << args;
        EXPECT_TRUE(reply->error().starts_with("invalid args `startTime` for command `quit_app`")) << reply->error();
    }
    auto unnamed = call("quit_app", {{"pid", 4242}, {"startTime", 7}});
    ASSERT_TRUE(unnamed && !*unnamed);
    EXPECT_TRUE(unnamed->error().starts_with("invalid args `executable` for command `quit_app`")) << unnamed->error();

    auto refused = call("quit_app", {{"pid", 1}, {"startTime", 7}, {"executable", program}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, std::unexpected(std::string("That is not a process Quvel will signal.")));
    auto gone = call("quit_app", {{"pid", 2147483647}, {"startTime", 7}, {"executable", program}});
    ASSERT_TRUE(gone);
    EXPECT_EQ(*gone, std::unexpected(std::string("That app has already quit.")));
}

// File-backed pages fall from 3 to 1, a drop of two pages answered as 8192 bytes. An `osascript`
// exit status of 1 becomes the cancellation sentence, not an error code.
TEST_F(MonitorCommands, PurgeAnswersBytesOrTheSentence) {
    FixtureTool osascript("osascript"), vm_stat("vm_stat");
    vm_stat.set_stdout("File-backed pages: 3.\n", 1).set_stdout("File-backed pages: 1.\n", 2);
    EXPECT_EQ(call("purge_memory"), commands::Outcome(Json(8192)));
    osascript.set_status(1);
    EXPECT_EQ(call("purge_memory"), commands::Outcome(std::unexpected(std::string("Cancelled. Nothing was changed."))));
}

// Opening Activity Monitor answers null even when `open` cannot start.
TEST_F(MonitorCommands, OpenActivityMonitorAnswersNullEvenWhenOpenIsMissing) {
    support::redirect_to_missing("open");
    EXPECT_EQ(call("open_activity_monitor"), commands::Outcome(Json(nullptr)));
}

}  // namespace
