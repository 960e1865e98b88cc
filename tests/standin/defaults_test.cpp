// The Linux `defaults` stand-in: property lists in XML and binary form printed as macOS's
// defaults prints them, the two ways a domain is named, and macOS's failures for what is
// not there, whatever a hostile home puts in its place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "support/child.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile_plists.h"
#include "support/waits.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;
using testing::MatchesRegex;

sysbin::Output defaults(std::vector<std::string> args) {
    auto command = sysbin::cmd("defaults");
    command.args = std::move(args);
    auto output = sysbin::run(command, 60s);
    EXPECT_TRUE(output.has_value()) << (output ? "" : output.error());
    return output.value_or(sysbin::Output{});
}

// One list holding every kind of value, as an app or a preference pane writes it.
constexpr std::string_view EVERY_KIND = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>us.zoom.xos</string>
	<key>location</key>
	<string>/Users/me/Pictures/Screen Shots</string>
	<key>Count</key>
	<integer>42</integer>
	<key>Offset</key>
	<integer>-7</integer>
	<key>Scale</key>
	<real>2.5</real>
	<key>Shown</key>
	<true/>
	<key>Hidden</key>
	<false/>
	<key>Installed</key>
	<date>2024-03-05T14:22:10Z</date>
	<key>Blob</key>
	<data>3q2+7w==</data>
	<key>Languages</key>
	<array>
		<string>en-GB</string>
		<string>en</string>
		<dict>
			<key>Name</key>
			<string>Café "Ünïcode"</string>
		</dict>
	</array>
	<key>Window</key>
	<dict>
		<key>Frame main</key>
		<string>10 20 300 400</string>
		<key>Empty</key>
		<array/>
	</dict>
</dict>
</plist>
)";

// The same list written as a binary property list.
std::string binary_of(std::string_view xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    EXPECT_NE(root, nullptr);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    EXPECT_TRUE(out.starts_with("bplist00"));
    return out;
}

// One run from a forked child, whose children's usage then holds that run alone: whether it
// ended on its own, its status, what it printed and its peak resident memory.
struct Measured {
    bool ended = false;
    int status = -1;
    std::string out, err;
    long peak_kb = 0;
};

Measured measured(const std::vector<std::string>& args) {
    std::string text = support::in_child([&] {
        auto command = sysbin::cmd("defaults");
        command.args = args;
        auto output = sysbin::run(command, support::SYSTEM_WAIT);
        struct rusage usage {};
        getrusage(RUSAGE_CHILDREN, &usage);
        if (!output) return std::string("not started");
        return std::to_string(output->timed_out ? 0 : 1) + " " + std::to_string(output->status) + " " +
               std::to_string(usage.ru_maxrss) + " " + std::to_string(output->out.size()) + " " + output->out +
               output->err;
    });
    Measured run;
    std::istringstream fields(text);
    std::size_t out_size = 0;
    fields >> run.ended >> run.status >> run.peak_kb >> out_size;
    fields.get();
    std::string rest(std::istreambuf_iterator<char>(fields), {});
    run.out = rest.substr(0, out_size);
    run.err = rest.substr(std::min(out_size, rest.size()));
    return run;
}

// macOS's message on standard error: NSLog's line of time and process, then the message.
testing::AssertionResult says(const std::string& err, const std::string& message) {
    auto end = err.find('\n');
    std::string heading = err.substr(0, end);
    if (!testing::Value(heading, MatchesRegex(R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} )"
                                              R"(defaults\[[0-9]+:[0-9]+\] )"))) {
        return testing::AssertionFailure() << "heading: " << heading;
    }
    if (end == std::string::npos || err.substr(end + 1) != message + "\n") {
        return testing::AssertionFailure() << "message: " << err;
    }
    return testing::AssertionSuccess();
}

TEST(DefaultsStandin, PrintsEachKindOfValueAsMacOSDoesFromXmlAndBinaryLists) {
    support::FixtureHome home;
    home.text("Info/xml.plist", EVERY_KIND);
    home.text("Info/binary.plist", binary_of(EVERY_KIND));
    struct Case {
        std::string key, printed;
    };
    const Case cases[] = {
        {"CFBundleIdentifier", "us.zoom.xos\n"},
        {"location", "/Users/me/Pictures/Screen Shots\n"},  // a string at the top stands as it is
        {"Count", "42\n"},
        {"Offset", "-7\n"},
        {"Scale", "2.5\n"},
        {"Shown", "1\n"},
        {"Hidden", "0\n"},
        {"Installed", "2024-03-05 14:22:10 +0000\n"},
        {"Blob", "{length = 4, bytes = 0xdeadbeef}\n"},
        {"Languages",
         "(\n"
         "    \"en-GB\",\n"
         "    en,\n"
         "        {\n"
         "        Name = \"Caf\\U00e9 \\\"\\U00dcn\\U00efcode\\\"\";\n"
         "    }\n"
         ")\n"},
        {"Window",
         "{\n"
         "    Empty =     (\n"
         "    );\n"
         "    \"Frame main\" = \"10 20 300 400\";\n"
         "}\n"},
    };
    for (const std::string form : {"xml", "binary"}) {
        const std::string domain = home / ("Info/" + form);
        for (const auto& c : cases) {
            auto output = defaults({"read", domain, c.key});
            EXPECT_EQ(output.status, 0) << form << " " << c.key << ": " << output.err;
            EXPECT_EQ(output.out, c.printed) << form << " " << c.key;
        }
        // The whole domain: keys sorted, dates and odd words quoted.
        auto whole = defaults({"read", domain});
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_THAT(whole.out, testing::StartsWith("{\n    Blob = {length = 4, bytes = 0xdeadbeef};\n"
                                                   "    CFBundleIdentifier = \"us.zoom.xos\";\n    Count = 42;\n"
                                                   "    Hidden = 0;\n    Installed = \"2024-03-05 14:22:10 +0000\";\n"
                                                   "    Languages =     (\n        \"en-GB\",\n"))
            << form;
        EXPECT_THAT(whole.out, testing::EndsWith("    Window =     {\n        Empty =         (\n        );\n"
                                                 "        \"Frame main\" = \"10 20 300 400\";\n    };\n"
                                                 "    location = \"/Users/me/Pictures/Screen Shots\";\n}\n"))
            << form;
    }
}

// Inside arrays and dictionaries only a word of letters and digits stands bare; a byte that
// begins no UTF-8 sequence is written alone, and what follows it is read afresh.
TEST(DefaultsStandin, NestedValuesAreQuotedAsMacOSQuotesThem) {
    support::FixtureHome home;
    home.text("Lists/odd.plist",
              "<plist version=\"1.0\"><dict><key>Odd</key><array><string>snake_case</string><string>$HOME</string>"
              "<string>plain9</string><string>a\xff" "bcd</string><string>\xe2\x82x</string><string>\xe2\x82\xac</string>"
              "<dict><key>_private</key><true/><key>plain</key><false/></dict></array></dict></plist>");
    auto output = defaults({"read", home / "Lists/odd", "Odd"});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out,
              "(\n"
              "    \"snake_case\",\n"
              "    \"$HOME\",\n"
              "    plain9,\n"
              "    \"a\\U00ffbcd\",\n"
              "    \"\\U00e2\\U0082x\",\n"
              "    \"\\U20ac\",\n"
              "        {\n"
              "        \"_private\" = 1;\n"
              "        plain = 0;\n"
              "    }\n"
              ")\n");
}

// A path names the list with or without ".plist"; a plain name is a domain of the user's
// Preferences, as the screenshot folder's "com.apple.screencapture" is.
TEST(DefaultsStandin, ADomainIsAListsPathOrANameInTheUsersPreferences) {
    support::FixtureHome home;
    home.text("Applications/Zoom.app/Contents/Info.plist", binary_of(EVERY_KIND));
    home.text("Library/Preferences/com.apple.screencapture.plist",
              binary_of(R"(<plist version="1.0"><dict><key>location</key><string>~/Pictures/Shots</string></dict></plist>)"));
    const std::string info = home / "Applications/Zoom.app/Contents/Info";
    EXPECT_EQ(defaults({"read", info, "CFBundleIdentifier"}).out, "us.zoom.xos\n");
    EXPECT_EQ(defaults({"read", info + ".plist", "CFBundleIdentifier"}).out, "us.zoom.xos\n");
    EXPECT_EQ(defaults({"read", "com.apple.screencapture", "location"}).out, "~/Pictures/Shots\n");

    // A name that is no single component never leaves the Preferences folder.
    home.text("Library/elsewhere.plist", binary_of(EVERY_KIND));
    for (const std::string domain : {"../elsewhere", "..", ".", "", "Zoom.app/Contents/Info"}) {
        auto output = defaults({"read", domain, "CFBundleIdentifier"});
        EXPECT_EQ(output.status, 1) << domain;
        EXPECT_EQ(output.out, "") << domain;
    }
}

// Lists that would expand to far more than they take are refused before anything is
// expanded, under the key asked for and under any other: answered as unreadable, having
// ended on their own, at a memory no larger than a small list's.
TEST(DefaultsStandin, ListsThatWouldExpandPastTheLimitsAreRefusedUnexpanded) {
    support::FixtureHome home;
    const std::string bomb = support::reference_bomb("CFBundleIdentifier");
    ASSERT_LT(bomb.size(), 300u);
    struct Case {
        std::string name, list;
    };
    const Case cases[] = {
        {"references under the key", bomb},
        {"references under another key", support::reference_bomb("NSUnusedKey")},
        {"nesting under the key", support::nested_xml("CFBundleIdentifier")},
        {"nesting under another key", support::nested_xml("NSUnusedKey")},
        {"nesting in a binary list", support::reference_bomb("CFBundleIdentifier", 200)},
    };
    home.text("Lists/small.plist", EVERY_KIND);
    const Measured small = measured({"read", home / "Lists/small", "CFBundleIdentifier"});
    ASSERT_TRUE(small.ended);
    ASSERT_EQ(small.out, "us.zoom.xos\n");
    for (const auto& c : cases) {
        const std::string domain = home.text("Lists/" + std::to_string(&c - cases) + ".plist", c.list);
        const std::string base = domain.substr(0, domain.size() - 6);
        const Measured run = measured({"read", base, "CFBundleIdentifier"});
        EXPECT_TRUE(run.ended) << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_TRUE(says(run.err, "The domain/default pair of (" + base + ", CFBundleIdentifier) does not exist")) << c.name;
        EXPECT_LT(run.peak_kb, small.peak_kb + 32 * 1024) << c.name;
        const Measured whole = measured({"read", base});
        EXPECT_TRUE(whole.ended) << c.name;
        EXPECT_EQ(whole.status, 1) << c.name;
        EXPECT_TRUE(says(whole.err, "Domain " + base + " does not exist")) << c.name;
    }
}

// Lists as deep and as shared as real ones stay readable: nesting up to the limit, and
// references that expand to no more than the limit allows.
TEST(DefaultsStandin, DeepAndSharedListsWithinTheLimitsAreRead) {
    support::FixtureHome home;
    std::string deep = "<plist version=\"1.0\"><dict><key>Deep</key>";
    for (int i = 0; i < 120; ++i) deep += "<array>";
    deep += "<string>bottom</string>";
    for (int i = 0; i < 120; ++i) deep += "</array>";
    deep += "<key>CFBundleIdentifier</key><string>com.example.deep</string></dict></plist>";
    home.text("Lists/deep.plist", deep);
    home.text("Lists/shared.plist", support::reference_bomb("Shared", 12));
    EXPECT_EQ(defaults({"read", home / "Lists/deep", "CFBundleIdentifier"}).out, "com.example.deep\n");
    auto shared = defaults({"read", home / "Lists/shared", "Shared"});
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_EQ(std::count(shared.out.begin(), shared.out.end(), '('), (1 << 13) - 1);
}

TEST(DefaultsStandin, WhatIsNotThereFailsWithMacOSsMessage) {
    support::FixtureHome home;
    home.text("Lists/plain.plist", EVERY_KIND);
    home.text("Lists/array.plist", R"(<plist version="1.0"><array><string>a</string></array></plist>)");
    home.text("Lists/text.plist", "CFBundleIdentifier = not.a.list;\n");
    home.text("Lists/cut.plist", binary_of(EVERY_KIND).substr(0, 60));
    home.fifo("Lists/pipe.plist");
    home.folder("Lists/folder.plist");
    home.symlink("Lists/link-to-pipe.plist", home / "Lists/pipe.plist");
    // Larger than any list of an app's or a preference's, though it takes no room.
    const std::string huge = home.text("Lists/huge.plist", EVERY_KIND);
    ASSERT_EQ(truncate(huge.c_str(), 64 << 20), 0);

    struct Case {
        std::string domain, key;
    };
    const Case cases[] = {
        {home / "Lists/plain", "NoSuchKey"}, {home / "Lists/missing", "CFBundleIdentifier"},
        {home / "Lists/array", "a"},         {home / "Lists/text", "CFBundleIdentifier"},
        {home / "Lists/cut", "Count"},       {home / "Lists/pipe", "CFBundleIdentifier"},
        {home / "Lists/folder", "Count"},    {home / "Lists/link-to-pipe", "Count"},
        {home / "Lists/huge", "Count"},      {"com.example.nothing", "location"},
    };
    for (const auto& c : cases) {
        auto output = defaults({"read", c.domain, c.key});
        EXPECT_EQ(output.status, 1) << c.domain;
        EXPECT_EQ(output.out, "") << c.domain;
        EXPECT_TRUE(says(output.err, "The domain/default pair of (" + c.domain + ", " + c.key + ") does not exist"));
    }
    auto domain = defaults({"read", home / "Lists/missing"});
    EXPECT_EQ(domain.status, 1);
    EXPECT_TRUE(says(domain.err, "Domain " + home / "Lists/missing" + " does not exist"));

    // Only reading is known here: writing and the other verbs change nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", home / "Lists/plain", "Count", "1"}, {"delete", home / "Lists/plain"},
          {"read"}, {}, {"read", home / "Lists/plain", "Count", "extra"}}) {
        auto output = defaults(args);
        EXPECT_EQ(output.status, 1);
        EXPECT_THAT(output.err, testing::HasSubstr("read <domain> <key>"));
    }
    EXPECT_EQ(support::bytes_of(home / "Lists/plain.plist"), std::string(EVERY_KIND));
}

}  // namespace
