/*
 * Checks the monitor's readers of vm_stat and sysctl output. vm_stat_field is fed text directly.
 * vm_stat_bytes, mem_used_bytes and sysctl_num run the named tool, which FixtureTool stands in
 * for: it prints what set_stdout gives and records each call's arguments. Table cases run in
 * order, and each failure prints its input. redirect_to_missing takes the tool away to reach the
 * path where nothing can be read.
 */
#include "monitor/readings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "monitor/memory.h"
#include "monitor/samples.h"
#include "support/fixture_tool.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;
// Expected where pages times the page size pass the 64-bit range. For example, 1125899906842624 is
// 2^50 and the page size 16384 is 2^14, so their product is 2^64, one past MAX.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

TEST(VmStatField, ReadsPagesTimesThePageSizeOfTheFirstLine) {
    struct Case {
        std::string text;
        std::string label;
        std::optional<std::uint64_t> bytes;
    };
    const std::string vm(samples::VM_STAT);
    // Expected bytes for the sample are the figure times samples::PAGE, the 16384 its header
    // states. The bare label "Pages" meets "Pages free" first, hence 16063. The page size is read
    // from the first line only, and its first mention wins: a header on the second line leaves
    // 4096, and two sizes on one line give 8192.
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

TEST(VmStatBytes, RunsVmStatWithoutArguments) {
    FixtureTool vm_stat("vm_stat");
    // The tool exits with status 1, yet its output is still read, as the expected 282587 pages
    // show.
    vm_stat.set_stdout(samples::VM_STAT).set_status(1);
    EXPECT_EQ(monitor::vm_stat_bytes("Pages inactive"), 282587 * samples::PAGE);
    // One call, with an empty argument list.
    EXPECT_EQ(vm_stat.calls(), (Calls{{}}));
    // Used memory is wired plus active plus compressor pages: (151399 + 285735 + 178236) * 16384.
    // The call count of 2 shows vm_stat ran again instead of reusing the earlier output.
    EXPECT_EQ(monitor::mem_used_bytes(), (151399 + 285735 + 178236) * samples::PAGE);
    EXPECT_EQ(vm_stat.call_count(), 2u);

    vm_stat.set_stdout("Pages wired down: 1.\nPages active: 2.\n");
    // With the compressor line absent, the sum is refused rather than made from the two lines
    // present.
    EXPECT_EQ(monitor::mem_used_bytes(), std::nullopt);
    support::redirect_to_missing("vm_stat");
    EXPECT_EQ(monitor::vm_stat_bytes("Pages inactive"), std::nullopt);
    EXPECT_EQ(monitor::mem_used_bytes(), std::nullopt);
}

TEST(SysctlNum, ReadsAWhole64BitNumber) {
    struct Case {
        std::string output;
        std::optional<std::uint64_t> value;
    };
    // Accepted: blanks around the figure and one leading plus. Rejected: a minus, hex, an
    // exponent, a decimal point, an inner blank, a doubled sign, empty output, and 2^64, one past
    // MAX.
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
        // A fresh tool for each case, so calls() holds just this case's single "-n hw.memsize"
        // call.
        FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.output);
        EXPECT_EQ(monitor::sysctl_num("hw.memsize"), c.value) << c.output;
        EXPECT_EQ(sysctl.calls(), (Calls{{"-n", "hw.memsize"}}));
    }
    // Without the tool, nothing can be read and the answer is nullopt.
    support::redirect_to_missing("sysctl");
    EXPECT_EQ(monitor::sysctl_num("hw.memsize"), std::nullopt);
}

}  // namespace
