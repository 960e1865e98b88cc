/*
 * Tests stats::disk_stats, which takes a volume query function and can fall back to df. FakeVolume
 * answers set figures for the total and important-usage keys and records each path and key it is
 * asked. The volume figures are used only when both are present, the total is nonzero and the
 * available figure does not exceed it. Otherwise df -kP / runs once and its second line is read,
 * with 1024-byte blocks multiplied out. A field that fails to read gives 0 for its own figure
 * only.
 */
#include "stats/disk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/volume.h"
#include "support/fixture_tool.h"

namespace {

using Figure = std::optional<std::uint64_t>;
// The expected result when blocks times 1024 pass the 64-bit range.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
// The first line of df output; the parser skips it whatever it says.
constexpr std::string_view HEADER = "Filesystem     1024-blocks      Used Available Capacity Mounted on\n";

// A volume that answers the given figures and notes what it was asked.
struct FakeVolume {
    Figure total, available;
    std::vector<std::string> asked{};

    stats::VolumeQuery query() {
        // The lambda captures this, so the FakeVolume must outlive every call of the query it
        // hands out.
        return [this](std::string_view path, std::string_view key) -> Figure {
            asked.push_back(std::string(path) + " " + std::string(key));
            if (key == volume::TOTAL_CAPACITY) return total;
            if (key == volume::AVAILABLE_CAPACITY_FOR_IMPORTANT_USAGE) return available;
            return std::nullopt;
        };
    }
};

TEST(DiskStats, TakesTheVolumeFiguresWhenTheyAgree) {
    support::FixtureTool df("df");
    FakeVolume volume{500'000'000'000, 120'000'000'000};
    EXPECT_EQ(stats::disk_stats(volume.query()), (stats::DiskStats{500'000'000'000, 120'000'000'000}));
    EXPECT_EQ(volume.asked, (std::vector<std::string>{"/ NSURLVolumeTotalCapacityKey",
                                                      "/ NSURLVolumeAvailableCapacityForImportantUsageKey"}));
    // Available space equal to the total, and zero available space, are both accepted as they are.
    FakeVolume full{1'000, 1'000};
    EXPECT_EQ(stats::disk_stats(full.query()), (stats::DiskStats{1'000, 1'000}));
    FakeVolume no_space{1'000, 0};
    EXPECT_EQ(stats::disk_stats(no_space.query()), (stats::DiskStats{1'000, 0}));
    EXPECT_EQ(df.call_count(), 0u);
}

TEST(DiskStats, FallsBackToDfWhenTheVolumeFiguresDoNotHold) {
    struct Case {
        const char* what;
        Figure total, available;
    };
    // Each case breaks one rule the volume figures must keep, and each must send disk_stats to df.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt},
        {"no total", std::nullopt, 5},
        {"no available figure", 500, std::nullopt},
        {"total 0", 0, 0},
        {"more available than total", 500, 501},
    };
    for (const auto& c : cases) {
        support::FixtureTool df("df");
        // 1000 blocks × 1024 = 1024000 total and 600 × 1024 = 614400 free; the Used column is
        // ignored. The nonzero status does not stop the output from being read.
        df.set_stdout(std::string(HEADER) + "/dev/disk1 1000 400 600 40% /\n").set_status(1);
        FakeVolume volume{c.total, c.available};
        EXPECT_EQ(stats::disk_stats(volume.query()), (stats::DiskStats{1'024'000, 614'400})) << c.what;
        EXPECT_EQ(df.calls(), (support::FixtureTool::Calls{{"-kP", "/"}})) << c.what;
    }
}

TEST(DiskStats, ReadsTheSecondLineOfDf) {
    struct Case {
        std::string output;
        stats::DiskStats answer;
    };
    // A lone "+" or a doubled "++" does not read. 18014398509481984 is 2^54, and times 1024 it
    // reaches 2^64, so it caps at MAX; one block less fits exactly. 18446744073709551616 itself
    // fails to parse, giving a total of 0 while 1 block still gives 1024.
    const Case cases[] = {
        {"", {0, 0}},
        {std::string(HEADER), {0, 0}},
        {std::string(HEADER) + "\n", {0, 0}},
        {std::string(HEADER) + "/dev/disk1 1000 400\n", {0, 0}},
        {std::string(HEADER) + "/dev/disk1 1000 400 600", {1'024'000, 614'400}},
        {std::string(HEADER) + "/dev/disk1 1000 400 600 40% /\r\n", {1'024'000, 614'400}},
        {std::string(HEADER) + "  /dev/disk1\t 1000   400\t600 40% /\n", {1'024'000, 614'400}},
        // Only the second line counts.
        {std::string(HEADER) + "map 1 1\n/dev/disk1 1000 400 600 40% /\n", {0, 0}},
        // A field that does not read gives 0 for its own figure only.
        {std::string(HEADER) + "/dev/disk1 lots 400 600 40% /\n", {0, 614'400}},
        {std::string(HEADER) + "/dev/disk1 1000 400 -600 40% /\n", {1'024'000, 0}},
        {std::string(HEADER) + "/dev/disk1 1000 400 6.5 40% /\n", {1'024'000, 0}},
        {std::string(HEADER) + "/dev/disk1 +1000 400 +600 40% /\n", {1'024'000, 614'400}},
        {std::string(HEADER) + "/dev/disk1 + 400 ++600 40% /\n", {0, 0}},
        // Blocks times 1024 stop at the largest 64-bit value; a number past 64 bits does not read.
        {std::string(HEADER) + "/dev/disk1 18014398509481984 0 18014398509481983 0% /\n",
         {MAX, 18014398509481983ull * 1024}},
        {std::string(HEADER) + "/dev/disk1 18446744073709551616 0 1 0% /\n", {0, 1'024}},
    };
    // This volume answers nothing, so every case goes to df.
    FakeVolume silent;
    for (const auto& c : cases) {
        support::FixtureTool df("df");
        df.set_stdout(c.output);
        EXPECT_EQ(stats::disk_stats(silent.query()), c.answer) << c.output;
    }
}

TEST(DiskStats, IsZeroWhenNeitherRouteAnswers) {
    support::redirect_to_missing("df");
    FakeVolume silent;
    EXPECT_EQ(stats::disk_stats(silent.query()), (stats::DiskStats{0, 0}));
    // The JSON puts total_bytes before free_bytes.
    EXPECT_EQ(Json(stats::DiskStats{1, 2}).dump(), R"({"total_bytes":1,"free_bytes":2})");
}

}  // namespace
