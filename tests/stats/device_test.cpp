/*
 * Tests stats::device_info against fixture tools in place of sysctl, ioreg, sw_vers and
 * system_profiler, each with output that can be set call by call. The checks cover which tool each
 * field comes from and the exact arguments: memory and chip from sysctl, model and serial from
 * ioreg, and the OS version from sw_vers. The model falls back first to system_profiler, then to
 * sysctl hw.model. The cases also fix the parsing: the first matching line wins, values are
 * trimmed, memory is reported in whole gibibytes, and a failing or missing tool leaves its own
 * field empty.
 */
#include "stats/device.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixture_tool.h"

namespace {

using Calls = support::FixtureTool::Calls;

// The product name is padded with spaces and appears on two lines; only the first, trimmed, should
// count.
constexpr std::string_view PRODUCT_NAME =
    "+-o J316sAP  <class IOPlatformDevice, id 0x10000020b, registered, matched, active, busy 0 (0 ms), retain 9>\n"
    "    {\n"
    "      \"compatible\" = <\"J316sAP\",\"MacBookPro18,3\",\"AppleARM\">\n"
    "      \"product-name\" = <\" MacBook Pro (14-inch, 2021) \">\n"
    "      \"product-name\" = <\"Second\">\n"
    "    }\n";

// The first serial line ends in \r\n, so a carriage return must be trimmed. The second serial line
// shows that the first one is used.
constexpr std::string_view PLATFORM_EXPERT =
    "+-o Root  <class IORegistryEntry, id 0x100000100, retain 29>\n"
    "  +-o J316sAP  <class IOPlatformExpertDevice, id 0x10000020b, registered, matched, active, busy 0 (0 ms), "
    "retain 38>\n"
    "    {\n"
    "      \"IOPlatformUUID\" = \"1D2C3B4A-0000-1111-2222-333344445555\"\n"
    "      \"IOPlatformSerialNumber\" = \"C02XK1ABJG5H\"\r\n"
    "      \"IOPlatformSerialNumber\" = \"SECOND\"\n"
    "    }\n";

// Two Model Name lines; the first one should win.
constexpr std::string_view PROFILER =
    "Hardware:\n"
    "\n"
    "    Hardware Overview:\n"
    "\n"
    "      Model Name: MacBook Air\n"
    "      Model Identifier: MacBookAir10,1\n"
    "      Model Name: Second\n";

// The registry's tools pointed at fixtures; sysctl and ioreg answer call by call.
struct Tools {
    support::FixtureTool sysctl{"sysctl"}, ioreg{"ioreg"}, sw_vers{"sw_vers"}, profiler{"system_profiler"};
};

TEST(DeviceInfo, ReadsEveryFieldFromItsFirstSource) {
    Tools tools;
    // Call 1 answers the memory size and call 2 the chip. The nonzero exit status does not stop
    // the printed output from being used.
    tools.sysctl.set_stdout("17179869184\n", 1).set_stdout("Apple M1 Pro\n", 2).set_status(1);
    tools.ioreg.set_stdout(PRODUCT_NAME, 1).set_stdout(PLATFORM_EXPERT, 2);
    tools.sw_vers.set_stdout("14.4.1\n");
    tools.profiler.set_stdout(PROFILER);

    // 17179869184 bytes is exactly 16 × 2^30, which gives "16 GB".
    EXPECT_EQ(stats::device_info(), (stats::DeviceInfo{"MacBook Pro (14-inch, 2021)", "14.4.1", "1.0.7", "Apple M1 Pro",
                                                        "16 GB", "C02XK1ABJG5H"}));
    EXPECT_EQ(tools.sysctl.calls(), (Calls{{"-n", "hw.memsize"}, {"-n", "machdep.cpu.brand_string"}}));
    EXPECT_EQ(tools.ioreg.calls(), (Calls{{"-rc", "IOPlatformDevice", "-k", "product-name"},
                                          {"-l", "-d", "2", "-c", "IOPlatformExpertDevice"}}));
    EXPECT_EQ(tools.sw_vers.calls(), (Calls{{"-productVersion"}}));
    // The profiler is slow and only asked when the registry has no name.
    EXPECT_EQ(tools.profiler.call_count(), 0u);
}

TEST(DeviceInfo, ModelFallsBackToTheProfilerThenToTheIdentifier) {
    struct Case {
        std::string registry, profiler, model;
    };
    // The registry answers nothing usable in any case here: no line, a value without angle-bracket
    // quotes, an unclosed value, a blank value, or an unquoted key. When the profiler's first
    // Model Name is blank or absent, the model comes from hw.model. In "Mac mini : 2023" the value
    // stops at the next colon and is trimmed.
    const Case cases[] = {
        {"", std::string(PROFILER), "MacBook Air"},
        // A product-name line without its quoted value: only the first such line counts.
        {"  \"product-name\" = 4d6163\n  \"product-name\" = <\"Late\">\n", std::string(PROFILER), "MacBook Air"},
        {"  \"product-name\" = <\"unclosed\n", std::string(PROFILER), "MacBook Air"},
        {"  \"product-name\" = <\"  \">\n", "  Model Name:  Mac mini : 2023\n", "Mac mini"},
        {"  product-name = <\"Unquoted key\">\n", "Model Name:Mac Studio", "Mac Studio"},
        {"", "      Model Identifier: Mac14,2\n", "Mac14,2"},
        {"", "      Model Name:   \n      Model Name: Later\n", "Mac14,2"},
        {"", "", "Mac14,2"},
    };
    for (const auto& c : cases) {
        Tools tools;
        tools.ioreg.set_stdout(c.registry, 1);
        tools.profiler.set_stdout(c.profiler);
        tools.sysctl.set_stdout("Mac14,2\n", 2);
        auto device = stats::device_info();
        EXPECT_EQ(device.model, c.model) << c.registry << " / " << c.profiler;
        // In every case the registry gives no name, so the profiler is asked exactly once.
        EXPECT_EQ(tools.profiler.calls(), (Calls{{"SPHardwareDataType"}}));
        auto sysctl = tools.sysctl.calls();
        // When hw.model is asked, sysctl sees three calls with the identifier second, between the
        // memory size and the chip.
        bool identifier_asked = sysctl.size() == 3 && sysctl[1] == std::vector<std::string>{"-n", "hw.model"};
        EXPECT_EQ(identifier_asked, c.model == "Mac14,2") << c.registry << " / " << c.profiler;
    }
}

TEST(DeviceInfo, MemoryIsWholeGibibytes) {
    struct Case {
        std::string memsize, memory;
    };
    // 17179869183 is one byte short of 16 GiB and rounds down to 15. Surrounding spaces and a
    // leading + are accepted. The 64-bit maximum divided by 2^30 floors to 17179869183. 2^64 does
    // not fit, and units, a minus sign or empty text all give "".
    const Case cases[] = {
        {"17179869184\n", "16 GB"},
        {"17179869183\n", "15 GB"},
        {"  8589934592  ", "8 GB"},
        {"+8589934592", "8 GB"},
        {"1073741823", "0 GB"},
        {"18446744073709551615", "17179869183 GB"},
        {"18446744073709551616", ""},
        {"16 GB", ""},
        {"-1", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        support::FixtureTool sysctl("sysctl");
        sysctl.set_stdout(c.memsize, 1);
        EXPECT_EQ(stats::device_info().memory, c.memory) << c.memsize;
    }
}

TEST(DeviceInfo, SerialIsTheValueAfterTheLastEqualsSign) {
    struct Case {
        std::string registry, serial;
    };
    // The serial line is found by its key. The value is what follows the last '=', with quote
    // characters stripped from its ends, so 'a = ""B7""' gives B7. A line with no '=' gives the
    // whole trimmed line minus its trailing quote.
    const Case cases[] = {
        {"    |   \"IOPlatformSerialNumber\" = \"C02XK1ABJG5H\"\n", "C02XK1ABJG5H"},
        {"\"IOPlatformSerialNumber\" = a = \"\"B7\"\"\n", "B7"},
        {"    \"IOPlatformSerialNumber\" = \"\"\n", ""},
        {"  IOPlatformSerialNumber:\"XYZ\"  \n", "IOPlatformSerialNumber:\"XYZ"},
        {"  \"IOPlatformUUID\" = \"1D2C\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        support::FixtureTool ioreg("ioreg");
        ioreg.set_stdout(c.registry, 2);
        EXPECT_EQ(stats::device_info().serial, c.serial) << c.registry;
    }
}

TEST(DeviceInfo, OnlyTheVersionIsLeftWhenEveryToolIsMissing) {
    // Every tool is pointed at a missing program, so only the built-in app version is left.
    for (auto name : {"sysctl", "ioreg", "sw_vers", "system_profiler"}) support::redirect_to_missing(name);
    EXPECT_EQ(stats::device_info(), (stats::DeviceInfo{"", "", "1.0.7", "", "", ""}));
}

TEST(DeviceInfo, ToolsThatFailOrPrintNothingGiveEmptyFields) {
    Tools tools;
    for (auto* tool : {&tools.sysctl, &tools.ioreg, &tools.sw_vers, &tools.profiler}) tool->set_status(1);
    // sw_vers prints only white space, which trims to an empty version.
    tools.sw_vers.set_stdout(" \n\t");
    EXPECT_EQ(stats::device_info(), (stats::DeviceInfo{"", "", "1.0.7", "", "", ""}));
    // The JSON keys keep the record's order: model, macos, app_version, chip, memory, serial.
    EXPECT_EQ(Json(stats::device_info()).dump(),
              R"({"model":"","macos":"","app_version":"1.0.7","chip":"","memory":"","serial":""})");
}

}  // namespace
