/*
 * Tests stats::swap_field and stats::swap_info. swap_field finds "name = " in sysctl's swap text
 * and turns the token after it into bytes. swap_info runs sysctl -n vm.swapusage and takes the
 * used and total fields from that text. K, M, G and T scale by powers of 1024, and any other
 * trailing letter counts 1. Results cap at the 64-bit maximum instead of wrapping, and a missing
 * name or an unreadable token gives 0.
 */
#include "stats/swap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/fixture_tool.h"

namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
// 1024.50M × 1048576 = 1074266112 used; 1023.50M gives 1073217536 free.
constexpr std::string_view REAL = "total = 2048.00M  used = 1024.50M  free = 1023.50M  (encrypted)";

struct FieldCase {
    std::string_view text;
    std::string_view name;
    std::uint64_t bytes;
};

TEST(SwapField, ReadsEachFieldInPowersOf1024) {
    // Each mantissa alone lies outside what a double holds. 1e-401 raised by 1e80 is 1e-321, still
    // under one byte. 1e400 lowered by 1e-80 is 1e320, still past 64 bits.
    const std::string zeros(400, '0');
    const std::string tiny = "total = 0." + zeros + "1M", tiny_raised = "total = 0." + zeros + "1e80M",
                      huge_lowered = "total = 1" + zeros + "e-80M";
    // 16777215.00T is (2^24 − 1) × 2^40 = 2^64 − 2^40, the largest whole terabyte count that fits.
    // Two spaces after '=' leave an empty token, which reads as 0.
    const FieldCase cases[] = {
        {REAL, "used", 1'074'266'112},
        {REAL, "total", 2'147'483'648},
        {REAL, "free", 1'073'217'536},
        {"total = 1.50K", "total", 1'536},
        {"total = 3.00G  used = 0.00M", "total", 3'221'225'472},
        {"total = 1.00T", "total", 1'099'511'627'776},
        {"used = 0.00M", "used", 0},
        // Any other unit letter, lower case included, counts 1; the fraction is cut off.
        {"used = 12.5g", "used", 12},
        {"used = 12.5k", "used", 12},
        {"used = 512.99", "used", 512},
        {"used = 7.00E", "used", 7},
        {"used = +1.00K", "used", 1'024},
        // The token ends at the first white space of any kind.
        {"used = 1.00K\tfree = 9.00K", "used", 1'024},
        {"used = 2.00M\r\n", "used", 2'097'152},
        // Empty or unreadable tokens.
        {"used = ", "used", 0},
        {"used =  5.00M", "used", 0},
        {"used = M", "used", 0},
        {"used = abc", "used", 0},
        {"used = 1.2.3M", "used", 0},
        {"used = 1,024.00M", "used", 0},
        {"used = -5.00M", "used", 0},
        // Missing names.
        {"total = 2048.00M  free = 1023.50M", "used", 0},
        {"used=5.00M", "used", 0},
        {"", "used", 0},
        // Beyond 64 bits: the largest value, not a wrapped one.
        {"total = 99999999999.00T", "total", MAX},
        {"total = 18446744073709551615", "total", MAX},
        {"total = 1e400M", "total", MAX},
        {"total = 16777215.00T", "total", 18'446'742'974'197'923'840ull},
        {"total = 1e-400M", "total", 0},
        // Beyond what a double holds either way, told apart by where the first digit stands.
        {tiny, "total", 0},
        {tiny_raised, "total", 0},
        {huge_lowered, "total", MAX},
        {"total = 1e99999999999999999999999M", "total", MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stats::swap_field(c.text, c.name), c.bytes) << '"' << c.text << "\" " << c.name;
    }
}

TEST(SwapInfo, AsksSysctlForSwapUsage) {
    support::FixtureTool sysctl("sysctl");
    // The nonzero exit status does not stop the printed figures from being used.
    sysctl.set_stdout(std::string(REAL) + "\n").set_status(1);
    EXPECT_EQ(stats::swap_info(), (stats::SwapInfo{1'074'266'112, 2'147'483'648}));
    EXPECT_EQ(sysctl.calls(), (support::FixtureTool::Calls{{"-n", "vm.swapusage"}}));
    EXPECT_EQ(Json(stats::SwapInfo{1, 2}).dump(), R"({"used_bytes":1,"total_bytes":2})");
}

TEST(SwapInfo, IsZeroWhenSysctlCannotStart) {
    // If sysctl cannot start, both figures are 0.
    support::redirect_to_missing("sysctl");
    EXPECT_EQ(stats::swap_info(), (stats::SwapInfo{0, 0}));
}

}  // namespace
