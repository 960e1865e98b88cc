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

// Lists that would cost far more to read than they take are refused before anything is
// read, under the key asked for and under any other: answered as unreadable, having ended on
// their own (not stopped by the processor limit), at a memory no larger than a small list's.
// Among them, nesting behind markup that a reader unlike the library's takes for the start
// of quoted text, and lists whose cost lies in bytes rather than objects.
TEST(DefaultsStandin, ListsThatWouldCostPastTheLimitsAreRefusedUnread) {
    support::FixtureHome home;
    const std::string bomb = support::reference_bomb("CFBundleIdentifier");
    ASSERT_LT(bomb.size(), 300u);
    struct Case {
        std::string name, list;
    };
    std::vector<Case> cases = {
        {"nesting in a binary list", support::reference_bomb("CFBundleIdentifier", 200)},
        {"keys of one hash bucket", support::colliding_keys("CFBundleIdentifier")},
    };
    for (const std::string key : {"CFBundleIdentifier", "NSUnusedKey"}) {
        cases.push_back({"references under " + key, support::reference_bomb(key)});
        cases.push_back({"nesting under " + key, support::nested_xml(key)});
        cases.push_back({"a 4 MB string a hundred thousand times under " + key, support::heavy_references(key)});
        cases.push_back({"nesting behind an apostrophe under " + key, support::nested_behind_apostrophe(key)});
        cases.push_back({"nesting behind a quoted bracket under " + key, support::nested_behind_quoted_bracket(key)});
        cases.push_back({"a million entities under " + key, support::entity_string(key)});
    }
    home.text("Lists/small.plist", EVERY_KIND);
    const Measured small = measured({"read", home / "Lists/small", "CFBundleIdentifier"});
    ASSERT_TRUE(small.ended);
    ASSERT_EQ(small.out, "us.zoom.xos\n");
    for (const auto& c : cases) {
        const std::string domain = home.text("Lists/" + std::to_string(&c - cases.data()) + ".plist", c.list);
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

// Lists as deep, as shared and as long as real ones stay readable: nesting up to the limit,
// references that expand to no more objects or bytes than the limits allow, and a binary
// array of half a million members, printed in one pass.
TEST(DefaultsStandin, DeepSharedAndLongListsWithinTheLimitsAreRead) {
    support::FixtureHome home;
    std::string deep = "<plist version=\"1.0\"><dict><key>Deep</key>";
    for (int i = 0; i < 120; ++i) deep += "<array>";
    deep += "<string>bottom</string>";
    for (int i = 0; i < 120; ++i) deep += "</array>";
    deep += "<key>CFBundleIdentifier</key><string>com.example.deep</string></dict></plist>";
    home.text("Lists/deep.plist", deep);
    home.text("Lists/shared.plist", support::reference_bomb("Shared", 12));
    home.text("Lists/heavy.plist", support::heavy_references("Heavy", 1 << 20, 16));
    std::string trues = "<plist version=\"1.0\"><dict><key>Long</key><array>";
    for (int i = 0; i < 500'000; ++i) trues += "<true/>";
    home.text("Lists/long.plist", binary_of(trues + "</array></dict></plist>"));
    EXPECT_EQ(defaults({"read", home / "Lists/deep", "CFBundleIdentifier"}).out, "com.example.deep\n");
    auto shared = defaults({"read", home / "Lists/shared", "Shared"});
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_EQ(std::count(shared.out.begin(), shared.out.end(), '('), (1 << 13) - 1);
    auto heavy = defaults({"read", home / "Lists/heavy", "Heavy"});
    EXPECT_EQ(heavy.status, 0) << heavy.err;
    EXPECT_EQ(std::count(heavy.out.begin(), heavy.out.end(), 'x'), 16 << 20);
    const Measured long_list = measured({"read", home / "Lists/long", "Long"});
    EXPECT_TRUE(long_list.ended);
    EXPECT_EQ(long_list.status, 0) << long_list.err;
    EXPECT_EQ(std::count(long_list.out.begin(), long_list.out.end(), '1'), 500'000);
}

// Markup read as libplist reads it: quoted text is double-quoted only, a document type ends
// at its own '>' (or "]>" after an internal subset), a comment or CDATA section inside a
// value may hold what looks like tags. What libplist reads is answered, and what it refuses
// is not there.
TEST(DefaultsStandin, MarkupIsReadAsTheLibraryReadsIt) {
    support::FixtureHome home;
    struct Case {
        std::string name, body, printed;
    };
    const std::string key = "<key>K</key>";
    const Case cases[] = {
        {"an apostrophe in an attribute", "<dict><key>A</key><array x='>" + std::string("<array/></array>") + key +
                                               "<string>v</string></dict>", "v\n"},
        {"'>' inside a double-quoted attribute", "<dict>" + key + "<string y=\">\">v</string></dict>", "v\n"},
        {"a comment holding a closing tag", "<dict>" + key + "<string>a<!-- </string> -->b</string></dict>", "ab\n"},
        {"CDATA holding a closing tag", "<dict>" + key + "<string><![CDATA[</string>]]></string></dict>", "</string>\n"},
        {"entities", "<dict>" + key + "<string>&lt;&#x41;&#66;&amp;&quot;</string></dict>", "<AB&\"\n"},
        {"an unknown entity", "<dict>" + key + "<string>&nope;</string></dict>", ""},
        {"a tag inside a string", "<dict>" + key + "<string>a<b>c</string></dict>", ""},
        {"no closing tag", "<dict>" + key + "<string>v</string>", ""},
    };
    const std::string doctypes[] = {
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
        "<!DOCTYPE plist \"[\" >",
        "<!DOCTYPE plist [ <!ENTITY x \"]>\"> ]>",
    };
    for (const auto& doctype : doctypes) {
        for (const auto& c : cases) {
            const std::string domain = home.text("Lists/markup.plist", "<?xml version=\"1.0\"?>" + doctype +
                                                                           "<plist version=\"1.0\">" + c.body + "</plist>");
            auto output = defaults({"read", domain, "K"});
            EXPECT_EQ(output.out, c.printed) << c.name << " after " << doctype;
            EXPECT_EQ(output.status, c.printed.empty() ? 1 : 0) << c.name << " after " << doctype;
        }
    }
    // An internal subset ends only at "]>": the rest of the document lies inside it.
    const std::string spaced = home.text("Lists/spaced.plist", "<!DOCTYPE plist [ ] ><plist><dict>" + key +
                                                                   "<string>v</string></dict></plist>");
    EXPECT_EQ(defaults({"read", spaced, "K"}).status, 1);
}

// What a list within the limits would print past 64 MB (a quarter million values indented
// a hundred levels deep), and a binary dictionary whose key libplist cannot hand back, are
// answered as unreadable, not ended by the memory limit or libplist's own assertion.
TEST(DefaultsStandin, ValuesThatCannotBePrintedAreAnsweredAsUnreadable) {
    support::FixtureHome home;
    std::string wide = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>";
    for (int i = 0; i < 100; ++i) wide += "<array>";
    for (int i = 0; i < 250'000; ++i) wide += "<true/>";
    for (int i = 0; i < 100; ++i) wide += "</array>";
    const std::string printing = home.text("Lists/printing.plist", wide + "</dict></plist>");
    const std::string zero = home.text("Lists/zero.plist", support::zero_in_utf16_key());
    for (const std::string& list : {printing, zero}) {
        const std::string domain = list.substr(0, list.size() - 6);
        const Measured run = measured({"read", domain});
        EXPECT_TRUE(run.ended) << domain;
        EXPECT_EQ(run.status, 1) << domain;
        EXPECT_TRUE(says(run.err, "Domain " + domain + " does not exist")) << domain;
    }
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
