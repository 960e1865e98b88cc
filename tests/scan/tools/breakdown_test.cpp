/*
 * Checks the storage breakdown, which runs du -sk on nine home folders and groups the results into
 * photos, documents, caches and logs, and system data. Whatever part of the volume's used space
 * those groups leave unexplained becomes apps_system. A fixture du answers each folder in
 * measuring order, so the tests can trace every sum through clamping at zero and saturation at the
 * largest uint64. The remaining tests cover parsing of du's output, folders that are missing or
 * are links, a missing or relative home, and the event that start_breakdown emits for each start.
 */
#include "scan/tools/breakdown.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using scan::breakdown::Breakdown;
using scan::breakdown::measure;
// Any byte figure that would overflow is expected to stop at this value instead of wrapping.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t KIB = 1024;

// Library/Caches and Library/Logs are measured before Library, so their sizes can be taken out of
// the Library figure.
constexpr const char* ORDER[] = {"Pictures",  "Movies", "Documents",      "Desktop",     "Downloads",
                                 "Music",     "Library/Caches", "Library/Logs", "Library"};

// The fixture du answers the nine folders, in measuring order, with these kibibyte figures.
void answer_in_order(support::FixtureTool& du, const support::FixtureHome& home, const std::uint64_t (&kib)[9]) {
    // Call i + 1 of du receives the i-th figure, so the array order must follow ORDER exactly.
    for (int i = 0; i < 9; ++i) du.set_stdout(std::to_string(kib[i]) + "\t" + (home / ORDER[i]) + "\n", i + 1);
}

TEST(Breakdown, AddsTheFoldersUpAndLeavesTheRestToMacOSAndApps) {
    support::FixtureHome home;
    support::FixtureTool du("du");
    // Pictures, Movies, Documents, Desktop, Downloads, Music, Caches, Logs, Library
    answer_in_order(du, home, {100, 20, 300, 40, 5, 6, 70, 8, 1000});
    // With no call number, status 1 holds for every du call, and the printed figure is still used.
    du.set_status(1);  // a folder it may not read does not void the figure

    Breakdown got = measure(home.home(), 1'000'000'000, 200'000'000);
    // photos = 100 + 20 KiB, documents = 300 + 40 + 5 + 6 KiB, caches_logs = 70 + 8 KiB,
    // system_data = 1000 − 78 KiB. apps_system = 1e9 − 2e8 − 1471 × 1024 = 798 493 696.
    EXPECT_EQ(got, (Breakdown{120 * KIB, 351 * KIB, 78 * KIB, 922 * KIB,
                              1'000'000'000 - 200'000'000 - (120 + 351 + 78 + 922) * KIB, 200'000'000,
                              1'000'000'000}));
    support::FixtureTool::Calls expected;
    for (auto folder : ORDER) expected.push_back({"-sk", home / folder});
    EXPECT_EQ(du.calls(), expected);
    // The JSON keys appear in field order, and the values are the byte counts traced above.
    EXPECT_EQ(Json(got).dump(), R"({"photos":122880,"documents":359424,"caches_logs":79872,"system_data":944128,)"
                                R"("apps_system":798493696,"free":200000000,"total":1000000000})");
}

// Each case clamps a difference at zero or saturates a product or sum at MAX. For example, Caches
// 600 plus Logs 500 exceeds Library 1000, so system_data becomes 0, while caches_logs stays at
// 1100 KiB.
TEST(Breakdown, NeverGoesBelowZeroAndStopsAtTheLargestSize) {
    struct Case {
        const char* what;
        std::uint64_t kib[9];
        std::uint64_t total, free;
        Breakdown expected;
    };
    constexpr std::uint64_t HUGE_KIB = MAX / 1024 + 1;  // times 1024 no longer fits
    const Case cases[] = {
        {"caches larger than the Library", {0, 0, 0, 0, 0, 0, 600, 500, 1000}, 10'000'000, 0,
         {0, 0, 1100 * KIB, 0, 10'000'000 - 1100 * KIB, 0, 10'000'000}},
        {"more measured than the volume holds", {1000, 0, 0, 0, 0, 0, 0, 0, 0}, 500'000, 100,
         {1000 * KIB, 0, 0, 0, 0, 100, 500'000}},
        {"free space alone fills the volume", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 5000, 5000, {0, 0, 0, 0, 0, 5000, 5000}},
        {"figures too large to multiply", {HUGE_KIB, 1, 0, 0, 0, 0, 0, 0, 0}, MAX, 0, {MAX, 0, 0, 0, 0, 0, MAX}},
        {"sums past the largest size", {0, 0, HUGE_KIB - 1, HUGE_KIB - 1, 0, 0, 0, 0, 0}, MAX, 10,
         {0, MAX, 0, 0, 0, 10, MAX}},
        {"a volume that gave no figures", {1, 2, 3, 4, 5, 6, 7, 8, 100}, 0, 0,
         {3 * KIB, 18 * KIB, 15 * KIB, 85 * KIB, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        support::FixtureTool du("du");
        answer_in_order(du, home, c.kib);
        EXPECT_EQ(measure(home.home(), c.total, c.free), c.expected) << c.what;
    }
}

// A figure is decimal digits after optional leading whitespace and at most one '+'. Anything else
// right after the digits yields 0. A figure too large for 64 bits reads as 0, while one that fits
// but overflows when multiplied by 1024 saturates to MAX.
TEST(Breakdown, ReadsTheFirstWordOfTheToolAsKibibytes) {
    struct Case {
        std::string output;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"123\t/Users/u/Pictures\n", 125'952},
        {"", 0},
        {"\n\n", 0},
        {"  \t 7\n", 7 * KIB},
        {"+12 Pictures", 12 * KIB},
        {"++12\tx", 0},
        {"-12\tx", 0},
        {"12k\tx", 0},
        {"1.5\tx", 0},
        {"du: cannot read directory\n", 0},
        {"18014398509481983\tx", 18014398509481983ull * KIB},
        {"18014398509481984\tx", MAX},
        {"18446744073709551616\tx", 0},
        {"12\xff\tx", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(scan::breakdown::first_figure(c.output), c.bytes) << c.output;
}

// Movies and Music are missing, so du is called only seven times. Because the call numbers shift,
// Library's answer goes on call 7 instead of call 9.
TEST(Breakdown, MissingFoldersCountNothingAndAreNotMeasured) {
    support::FixtureHome home;
    std::filesystem::remove_all(home / "Movies");
    std::filesystem::remove_all(home / "Music");
    support::FixtureTool du("du");
    du.set_stdout("400\tPictures\n", 1);  // then Documents, Desktop, Downloads, Caches, Logs, Library
    du.set_stdout("10\tLibrary\n", 7);
    Breakdown got = measure(home.home(), 0, 0);
    EXPECT_EQ(got.photos, 400 * KIB);
    EXPECT_EQ(got.documents, 0u);
    EXPECT_EQ(got.system_data, 10 * KIB);
    ASSERT_EQ(du.call_count(), 7u);
    EXPECT_EQ(du.calls()[1], (std::vector<std::string>{"-sk", home / "Documents"}));

    // A link to a folder is measured (the tool is handed the link), a broken one is not.
    std::filesystem::remove_all(home / "Pictures");
    // Pictures now links to a real folder and is measured by its own path, while the Movies link
    // is broken and skipped.
    home.symlink("Pictures", home / "Documents");
    home.symlink("Movies", home / "nowhere");
    support::FixtureTool again("du");
    measure(home.home(), 0, 0);
    ASSERT_EQ(again.call_count(), 7u);
    EXPECT_EQ(again.calls()[0], (std::vector<std::string>{"-sk", home / "Pictures"}));
    EXPECT_EQ(again.calls()[1], (std::vector<std::string>{"-sk", home / "Documents"}));

    support::redirect_to_missing("du");
    // When du cannot be run, a folder measures 0 and no error is raised.
    EXPECT_EQ(scan::breakdown::dir_size(home / "Documents"), 0u);
}

TEST(Breakdown, WithoutAHomeFolderMeasuresNothingOfIt) {
    support::FixtureHome home;
    // Folders of the same names where the process runs must not be counted as the home's.
    const std::string before = std::filesystem::current_path();
    // Working from inside the fixture home would let relative folder names resolve there, so an
    // empty or relative home must not be measured at all.
    ASSERT_EQ(chdir(home.home().c_str()), 0);
    support::FixtureTool du("du");
    du.set_stdout("999\tx\n");
    // With nothing measured, apps_system is simply total − free = 10 000 − 4 000.
    EXPECT_EQ(measure("", 10'000, 4'000), (Breakdown{0, 0, 0, 0, 6'000, 4'000, 10'000}));
    EXPECT_EQ(measure("Users/u", 10'000, 4'000), (Breakdown{0, 0, 0, 0, 6'000, 4'000, 10'000}));
    EXPECT_EQ(du.call_count(), 0u);
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(Breakdown, EveryStartEndsInExactlyOneEvent) {
    support::FixtureHome home;
    support::FixtureTool du("du");  // prints nothing: every folder measures 0
    support::FakeApp app;
    scan::breakdown::start_breakdown(app);
    scan::breakdown::start_breakdown(app);
    ASSERT_TRUE(app.wait_for(scan::breakdown::EVENT, 2));
    for (const auto& event : app.events()) {
        EXPECT_EQ(event.event, "storage://breakdown");
        auto keys = std::vector<std::string>();
        for (auto it = event.payload.begin(); it != event.payload.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"photos", "documents", "caches_logs", "system_data", "apps_system",
                                                  "free", "total"}));
        EXPECT_EQ(event.payload.at("photos"), 0);
        EXPECT_LE(event.payload.at("free").get<std::uint64_t>(), event.payload.at("total").get<std::uint64_t>());
    }
    EXPECT_EQ(du.call_count(), 18u);
    // No third event arrives within 200 ms, so neither start emitted more than once.
    EXPECT_FALSE(app.wait_for(scan::breakdown::EVENT, 3, 200));
}

}  // namespace
