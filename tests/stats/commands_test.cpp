// The disk, swap, home-folder and device rows, called the way the bridge calls them.
#include <gtest/gtest.h>

#include "commands/dispatch.h"
#include "platform/volume.h"
#include "support/fake_app.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"

namespace {

// Each test gets a fresh temporary home and a recording app.
class StatsCommands : public testing::Test {
protected:
    Json call(std::string_view name) {
        std::optional<commands::Outcome> reply;
        commands::handle(commands::table(), app, name, Json::object(), [&](commands::Outcome outcome) {
            reply = std::move(outcome);
        });
        EXPECT_TRUE(reply && *reply) << name;
        // An error outcome or a missing reply gives a null Json, so the test's own checks fail
        // instead of dereferencing nothing.
        return reply && *reply ? **reply : Json();
    }

    support::TempHome home;
    support::FakeApp app;
};

TEST_F(StatsCommands, DiskStatsAnswersThisMachinesStartUpVolume) {
    auto disk = call("disk_stats");
    // The expected total comes straight from the volume query, the same figure disk_stats takes
    // when the volume answers.
    auto total = volume::volume_number("/", volume::TOTAL_CAPACITY);
    ASSERT_TRUE(total);
    ASSERT_EQ(disk.size(), 2u);
    // The first key of the reply must be total_bytes, which fixes the order of the serialized
    // fields.
    EXPECT_EQ(disk.begin().key(), "total_bytes");
    EXPECT_EQ(disk.at("total_bytes"), *total);
    // Free space moves while other programs write; it stays within the volume.
    EXPECT_LE(disk.at("free_bytes").get<std::uint64_t>(), *total);
}

TEST_F(StatsCommands, SwapInfoAnswersSysctlsFigures) {
    support::FixtureTool sysctl("sysctl");
    sysctl.set_stdout("total = 2048.00M  used = 1024.50M  free = 1023.50M  (encrypted)\n");
    // 1024.50M is 1024.5 × 1048576 = 1074266112 bytes and 2048.00M is 2147483648. used_bytes comes
    // before total_bytes in the reply.
    EXPECT_EQ(call("swap_info").dump(), R"({"used_bytes":1074266112,"total_bytes":2147483648})");
}

TEST_F(StatsCommands, HomeDirAnswersTheHomeFolder) { EXPECT_EQ(call("home_dir"), Json(home.home())); }

TEST_F(StatsCommands, DeviceInfoAnswersTheRecordInItsKeyOrder) {
    support::FixtureTool sysctl("sysctl"), ioreg("ioreg"), sw_vers("sw_vers");
    // The first sysctl call gets 34359738368 bytes, which is exactly 32 GiB and gives "32 GB". The
    // second call gets the chip.
    sysctl.set_stdout("34359738368\n", 1).set_stdout("Apple M2\n", 2);
    ioreg.set_stdout("  \"product-name\" = <\"Mac mini (2023)\">\n", 1)
        .set_stdout("  \"IOPlatformSerialNumber\" = \"H2WXYZ\"\n", 2);
    sw_vers.set_stdout("15.1\n");
    // With system_profiler missing, the model still comes from the ioreg product-name line.
    support::redirect_to_missing("system_profiler");
    EXPECT_EQ(call("device_info").dump(),
              R"json({"model":"Mac mini (2023)","macos":"15.1","app_version":"1.0.7",)json"
              R"json("chip":"Apple M2","memory":"32 GB","serial":"H2WXYZ"})json");
}

}  // namespace
