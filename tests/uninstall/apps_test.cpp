// The installed-app scan on a fixture tree, with fixture mdls and defaults printing
// macOS's own formats.
#include "uninstall/apps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/paths.h"
#include "fs/util.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile_plists.h"
#include "uninstall/spotlight.h"
#include "uninstall/uninstall.h"

namespace {

using safety::tiers::Tiers;
using support::FixtureTool;
using uninstall::apps::AppInfo;

// Milliseconds since the Unix epoch. Every case below that expects this value has the same date
// and clock time, whatever zone suffix follows, because parse_spotlight_date ignores the zone.
constexpr std::uint64_t MARCH_5_2024 = 1709648530000;  // 2024-03-05 14:22:10 UTC

// Builds the stderr text the fixture defaults prints when a domain lacks CFBundleIdentifier.
// Callers pair it with an exit status of 1 so that the read counts as a failed lookup and not as
// an answer.
std::string defaults_missing(const std::string& domain) {
    return "\nThe domain/default pair of (" + domain + ", CFBundleIdentifier) does not exist\n";
}

// parse_spotlight_date gives milliseconds since 1970 or nullopt. The cases pin down how it reads
// fields. Each piece is split on dashes, colons and single blanks, and any pieces past the third
// are dropped. Values roll over instead of being rejected: month 25 of 1970 is January 1971, so
// 365 × 86,400,000 = 31,536,000,000 ms. Times before 1970 and year 0 give nullopt, as does any
// product that would pass the signed 64-bit millisecond range.
TEST(SpotlightDate, ParsesTheDateAndTimeAsUtc) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> ms;
    };
    const Case cases[] = {
        {"2024-03-05 14:22:10 +0000", MARCH_5_2024},
        {"2024-03-05 14:22:10 +0200", MARCH_5_2024},  // the zone is not read
        {"2024-03-05 14:22:10 -0700", MARCH_5_2024},
        {"+2024-+03-+05 +14:+22:+10 +0000", MARCH_5_2024},
        {"2024-03-05-99 14:22:10:77 +0000", MARCH_5_2024},  // pieces past the third are ignored
        {"2024-03-05 14:22:-10 +0000", MARCH_5_2024 - 20'000},  // values are not range-checked
        {"2000-02-29 00:00:00 +0000", 951782400000},
        {"1970-01-01 00:00:00 +0000", 0},
        {"1970-25-01 00:00:00 +0000", 365ull * 86'400'000},  // month 25 is January of the next year
        {"1969-12-31 23:59:59 +0000", std::nullopt},
        {"0000-03-01 00:00:00 +0000", std::nullopt},
        {"-0001-03-01 00:00:00 +0000", std::nullopt},  // the split leaves an empty year
        {"2024-03-05 14:22:10", std::nullopt},         // no zone: one blank only
        {"2024-03-05", std::nullopt},
        {"", std::nullopt},
        {"2024-03 14:22:10 +0000", std::nullopt},
        {"2024-03-05 14:22 +0000", std::nullopt},
        {"2024-03-05 14:22: +0000", std::nullopt},
        {"2024-03-05 14:22:+ +0000", std::nullopt},
        {"2024-03-05 14:22:- +0000", std::nullopt},
        {"2024-03-05 14:22:+-1 +0000", std::nullopt},
        {"2024-03-05 14:22:1x +0000", std::nullopt},
        {"2024-03-05 14:22:1.5 +0000", std::nullopt},
        {"2024-03-05  14:22:10 +0000", std::nullopt},  // two blanks: the time is empty
        {"99999999999999999999-01-01 00:00:00 +0000", std::nullopt},
        {"9223372036854775807-01-01 00:00:00 +0000", std::nullopt},
        {"2024-03-05 9223372036854775807:00:00 +0000", std::nullopt},
        {"2024-03-05 00:00:9223372036854775807 +0000", std::nullopt},
        {"2024-03-9223372036854775807 00:00:00 +0000", std::nullopt},
        {"2024-9223372036854775807-01 00:00:00 +0000", std::nullopt},
        {"292278994-08-17 07:12:55 +0000", 9223372036854775000},  // the last second that fits
        {"292278994-08-17 07:12:56 +0000", std::nullopt},
    };
    // The input text is streamed with a failure, so a broken case names itself.
    for (const auto& c : cases) EXPECT_EQ(uninstall::apps::parse_spotlight_date(c.text), c.ms) << c.text;
}

// Shows how an AppInfo becomes JSON for the front end: which keys appear, in what order, and how
// bytes that are not UTF-8 come out in paths as opposed to display names.
TEST(AppInfoJson, KeysInOrderNullDateAndThePathInItsWireForm) {
    // The fields are positional: path, name, bundle_id, size, leftover_bytes, last_used_ms,
    // leftover_count, linked_to, then the leftovers, each as {path, size, used_by}.
    AppInfo info{"/Applications/B\xff.app", "B\xff", "com.b", 10, 20, std::nullopt, 2, "/Tools/B\xff.app",
                 {{"/L/C\xff", 5, {}}, {"/L/P", 7, {"/Applications/B\xff 2.app"}}}};
    // Paths keep the raw byte as %FF, so they can be turned back into the exact file name. The
    // name replaces the byte with U+FFFD (EF BF BD) because it is only shown. An empty
    // last_used_ms is written as null, not dropped.
    EXPECT_EQ(json::dump(Json(info)),
              "{\"path\":\"/Applications/B%FF.app\",\"name\":\"B\xEF\xBF\xBD\",\"bundle_id\":\"com.b\","
              "\"size\":10,\"leftover_bytes\":20,\"last_used_ms\":null,\"leftover_count\":2,"
              "\"linked_to\":\"/Tools/B%FF.app\",\"leftovers\":[{\"path\":\"/L/C%FF\",\"size\":5,\"used_by\":[]},"
              "{\"path\":\"/L/P\",\"size\":7,\"used_by\":[\"/Applications/B%FF 2.app\"]}]}");
    // Once a date is set, the same key holds a number instead of null.
    info.last_used_ms = 5;
    EXPECT_EQ(Json(info).at("last_used_ms"), Json(5));
}

// mdls is primed to answer, so any call that got through would yield a value instead of nullopt.
// The zero call counts then show that relative, dash-led, empty and dot-relative paths are turned
// away before either tool runs.
TEST(AppBundleId, OnlyAbsolutePathsReachTheTools) {
    support::FixtureHome home;
    FixtureTool mdls("mdls"), defaults("defaults");
    mdls.set_stdout("com.example.x");
    for (auto path : {"Applications/A.app", "-name", "", "./A.app"}) {
        EXPECT_EQ(uninstall::installed::bundle_id(path), std::nullopt) << path;
        EXPECT_EQ(uninstall::apps::last_used_ms(path), std::nullopt) << path;
    }
    // The length argument keeps the embedded NUL inside the string. Built from the literal alone,
    // the string would stop at the NUL.
    std::string nul("/Applications/A\0.app", 20);  // would reach the tool cut short
    EXPECT_EQ(uninstall::installed::bundle_id(nul), std::nullopt);
    EXPECT_EQ(mdls.call_count(), 0u);
    EXPECT_EQ(defaults.call_count(), 0u);
}

// An identifier is a short word: anything else a tool prints for one names no identifier.
TEST(AppBundleId, AnIdentifierIsOneLineOfAtMost255LettersDigitsDashesAndDots) {
    // 255 characters is the last length accepted and 256 the first rejected.
    const std::string longest(255, 'a'), longer(256, 'a');
    const std::pair<std::string, bool> cases[] = {
        {"com.example.App-2", true}, {"us.zoom.xos", true}, {"A", true}, {longest, true}, {longer, false},
        {"", false}, {"com.example app", false}, {"com.example/app", false}, {"../Documents", false},
        {"com.example\nsecond", false}, {"com.example\r", false}, {"com_example", false}, {"com.exa\xc3\xa9mple", false},
        {std::string("com.a\0b", 7), false}, {std::string(1 << 20, 'a'), false},
    };
    // An accepted value comes back unchanged. The message shows only 40 characters because one
    // case is a megabyte long.
    for (const auto& [value, ok] : cases) {
        EXPECT_EQ(uninstall::spotlight::identifier(value), ok ? std::optional<std::string>(value) : std::nullopt)
            << value.substr(0, 40);
    }
}

// What a tool prints for an identifier is read only as far as a value can go: a megabyte
// names none, from Spotlight or from the Info list.
TEST(AppBundleId, AToolThatPrintsAMegabyteNamesNoIdentifier) {
    // Each tool answers per call number. On calls 1 and 2, mdls prints a megabyte and then a value
    // with a blank, so both are rejected and defaults supplies the identifier, with its trailing
    // newline stripped. On call 3 both tools print too much, so no identifier results.
    support::FixtureHome home;
    std::string app = home.app_bundle("Applications/A.app");
    FixtureTool mdls("mdls"), defaults("defaults");
    const std::string huge(1 << 20, 'a');
    mdls.set_stdout(huge, 1).set_stdout("com.example a", 2).set_stdout(huge, 3);
    defaults.set_stdout("com.example.info\n", 1).set_stdout("com.example.info\n", 2).set_stdout(huge + "\n", 3);
    EXPECT_EQ(uninstall::installed::bundle_id(app), "com.example.info");
    EXPECT_EQ(uninstall::installed::bundle_id(app), "com.example.info");
    EXPECT_EQ(uninstall::installed::bundle_id(app), std::nullopt);
}

// Traced by call number. On call 1 Spotlight answers, so defaults is not asked. On call 2 mdls
// prints (null) and defaults call 1 answers. On call 3 mdls fails and so does defaults call 2. On
// call 4 mdls exits 1 with text that is discarded, and defaults call 3 prints only blanks. That
// makes four mdls calls but only three defaults calls.
TEST(AppBundleId, SpotlightFirstThenTheInfoListOnlyWhenSpotlightHasNone) {
    support::FixtureHome home;
    std::string app = home.app_bundle("Applications/A.app");
    FixtureTool mdls("mdls"), defaults("defaults");
    mdls.set_stdout("com.example.spotlight", 1)
        .set_stdout("(null)", 2)
        .set_stderr(app + ": could not find " + app + ".\n", 3)
        .set_status(1, 3)
        .set_stdout("com.example.ignored", 4)
        .set_status(1, 4);
    // Defaults call 2 fails with the missing-pair message, so the third lookup has no source left.
    defaults.set_stdout("com.example.info\n", 1).set_stderr(defaults_missing(app + "/Contents/Info"), 2).set_status(1, 2);
    // Defaults call 3 prints only whitespace, which names no identifier.
    defaults.set_stdout("  \n", 3);

    EXPECT_EQ(uninstall::installed::bundle_id(app), "com.example.spotlight");
    EXPECT_EQ(uninstall::installed::bundle_id(app), "com.example.info");
    EXPECT_EQ(uninstall::installed::bundle_id(app), std::nullopt);  // mdls failed, defaults failed
    EXPECT_EQ(uninstall::installed::bundle_id(app), std::nullopt);  // a failed mdls's output is not used
    // Four identical argument lists: the path is always the last argument, absolute, after -raw.
    auto by_mdls = FixtureTool::Calls(4, {"-name", "kMDItemCFBundleIdentifier", "-raw", app});
    EXPECT_EQ(mdls.calls(), by_mdls);
    EXPECT_EQ(defaults.calls(), FixtureTool::Calls(3, {"read", app + "/Contents/Info", "CFBundleIdentifier"}));
}

// last_used_ms asks Spotlight for kMDItemLastUsedDate. Only (null) or a failed mdls leads it to
// the modification time of the bundle's executable under Contents/MacOS. A date that is present
// but does not parse gives nullopt.
TEST(AppLastUsed, FallsBackOnTheFirstExecutableOnlyWithoutASpotlightDate) {
    support::FixtureHome home;
    std::string app = home.app_bundle("Applications/A.app");
    home.app_bundle("Applications/Empty.app");
    std::filesystem::remove(home / "Applications/Empty.app/Contents/MacOS/Empty");
    using namespace std::chrono;
    // The time is set with millisecond precision, so the fallback is checked to the exact
    // millisecond.
    home.set_times("Applications/A.app/Contents/MacOS/A", system_clock::time_point(milliseconds(1672628645678)));

    FixtureTool mdls("mdls");
    // Call 2 omits the zone, which the parser needs (two blanks), so it yields nullopt. Call 4 is
    // for Empty.app, whose executable was removed, so its fallback also finds nothing.
    mdls.set_stdout("(null)", 1).set_stdout("2024-03-05 14:22:10", 2).set_status(1, 3).set_stdout("(null)", 4);
    EXPECT_EQ(uninstall::apps::last_used_ms(app), 1672628645678u);
    EXPECT_EQ(uninstall::apps::last_used_ms(app), std::nullopt);  // a date that does not parse: no fallback
    EXPECT_EQ(uninstall::apps::last_used_ms(app), 1672628645678u);  // mdls failed
    EXPECT_EQ(uninstall::apps::last_used_ms(home / "Applications/Empty.app"), std::nullopt);
    EXPECT_EQ(mdls.calls().front(), (std::vector<std::string>{"-name", "kMDItemLastUsedDate", "-raw", app}));

    // An executable time before 1970 is rejected on the fallback path too, matching the parser's
    // refusal of pre-epoch dates.
    home.set_times("Applications/A.app/Contents/MacOS/A", system_clock::time_point(seconds(-5)));
    mdls.set_stdout("(null)");
    EXPECT_EQ(uninstall::apps::last_used_ms(app), std::nullopt);  // before 1970
}

// The answers map holds only the entries the scan should report. Quvel.app (exact case), both
// Install macOS bundles, Notes.APP and README are absent from it. The event count check then
// proves they are skipped, while lowercase quvel.app and the plain file Plain.app are reported.
TEST(AppScan, ListsBothRootsInOrderAndSkipsTheProgramAndInstallers) {
    support::FixtureHome home;
    // Stands in for /Applications, which this machine does not have.
    const std::string system_root = home.folder("System Applications");
    home.app_bundle("System Applications/Quvel.app");
    home.app_bundle("System Applications/Install macOS Sonoma.app");
    home.app_bundle("System Applications/Install macOS.app");
    home.app_bundle("System Applications/quvel.app", 12'000);
    home.app_bundle("System Applications/Editor.app", 30'000);
    home.app_bundle("System Applications/Notes.APP");
    home.text("System Applications/Plain.app", "a plain file is an app to this scan");
    home.text("System Applications/README", "x");
    home.app_bundle("Applications/Viewer.app");
    home.app_bundle("Applications/Tool.app");
    using namespace std::chrono;
    home.set_times("Applications/Tool.app/Contents/MacOS/Tool", system_clock::time_point(milliseconds(1672628645678)));
    home.file("Library/Caches/com.example.lower/blob", 5000);
    home.file("Library/Application Support/Editor/db", 7000);
    home.text("Library/Preferences/com.example.editor.plist", "<plist/>");
    home.file("Library/Logs/Tool/l", 100);

    struct Answer {
        std::string spotlight_id, date;
        std::optional<std::string> info_id;  // what defaults answers when asked
        AppInfo expected;
    };
    // leftovers adds up the allocated size of each named tree. own builds the matching Leftover
    // list, with no other app in used_by.
    auto leftovers = [&](std::initializer_list<std::string_view> rels) {
        std::uint64_t sum = 0;
        for (auto rel : rels) sum += support::allocated_tree(home / rel);
        return sum;
    };
    auto own = [&](std::initializer_list<std::string_view> rels) {
        std::vector<uninstall::Leftover> out;
        for (auto rel : rels) out.push_back({home / rel, support::allocated_tree(home / rel), {}});
        return out;
    };
    auto bundle = [&](std::string_view rel) { return home / rel; };
    // quvel has a Spotlight identifier, so defaults is never asked. Editor falls back to defaults,
    // and its +0200 date still gives MARCH_5_2024. Plain gets nothing from either tool and has no
    // executable, so it has an empty identifier and no date. Viewer's zoneless date fails to parse
    // and so gets no fallback. Tool's (null) date uses the executable time.
    std::map<std::string, Answer> answers = {
        {"quvel.app",
         {"com.example.lower", "2024-03-05 14:22:10 +0000", {},
          {bundle("System Applications/quvel.app"), "quvel", "com.example.lower", 0,
           leftovers({"Library/Caches/com.example.lower"}), MARCH_5_2024, 1, "",
           own({"Library/Caches/com.example.lower"})}}},
        {"Editor.app",
         {"(null)", "2024-03-05 14:22:10 +0200", "com.example.editor",
          {bundle("System Applications/Editor.app"), "Editor", "com.example.editor", 0,
           leftovers({"Library/Application Support/Editor", "Library/Preferences/com.example.editor.plist"}),
           MARCH_5_2024, 2, "",
           own({"Library/Application Support/Editor", "Library/Preferences/com.example.editor.plist"})}}},
        {"Plain.app",
         {"(null)", "(null)", {}, {bundle("System Applications/Plain.app"), "Plain", "", 0, 0, std::nullopt, 0, "", {}}}},
        {"Viewer.app",
         {"com.example.viewer", "2024-03-05 14:22:10", {},
          {bundle("Applications/Viewer.app"), "Viewer", "com.example.viewer", 0, 0, std::nullopt, 0, "", {}}}},
        {"Tool.app",
         {"com.example.tool", "(null)", {},
          {bundle("Applications/Tool.app"), "Tool", "com.example.tool", 0, leftovers({"Library/Logs/Tool"}),
           1672628645678, 1, "", own({"Library/Logs/Tool"})}}},
    };
    // Size is measured from the built tree instead of being written out, because allocated size
    // depends on the disk.
    for (auto& [name, answer] : answers) answer.expected.size = support::allocated_tree(answer.expected.path);
    // This guards against a vacuous match: Editor's leftovers must actually occupy space.
    ASSERT_GT(answers.at("Editor.app").expected.leftover_bytes, 0u);

    // The tools answer call by call, so lay the answers out in the order the scan asks: every
    // app's identifier first, in the order it meets the apps, then each app's date.
    const std::vector<std::string> roots = {system_root, home / "No Such Folder", home / "Applications"};
    FixtureTool mdls("mdls"), defaults("defaults");
    FixtureTool::Calls mdls_calls, defaults_calls;
    std::vector<std::pair<std::string, const Answer*>> met;
    // The fixture lists roots with the same children call as the scan, so met follows the disk's
    // order. The missing middle root lists nothing and is passed over.
    for (const auto& root : roots) {
        auto entries = scan::fs_util::children(root);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            auto found = answers.find(std::string(*paths::file_name(entry)));
            if (found != answers.end()) met.emplace_back(entry, &found->second);
        }
    }
    ASSERT_EQ(met.size(), answers.size());
    std::vector<Json> expected;
    // First pass: one identifier query per app, numbered in meeting order. Defaults calls are
    // numbered separately and added only where Spotlight says (null).
    for (const auto& [entry, answer] : met) {
        mdls_calls.push_back({"-name", "kMDItemCFBundleIdentifier", "-raw", entry});
        mdls.set_stdout(answer->spotlight_id, static_cast<int>(mdls_calls.size()));
        if (answer->spotlight_id != "(null)") continue;
        std::string domain = entry + "/Contents/Info";
        defaults_calls.push_back({"read", domain, "CFBundleIdentifier"});
        int call = static_cast<int>(defaults_calls.size());
        if (answer->info_id) {
            defaults.set_stdout(*answer->info_id + "\n", call);
        } else {
            // With no info_id, defaults fails with the missing-pair text, so the app ends with an
            // empty identifier.
            defaults.set_stderr(defaults_missing(domain), call).set_status(1, call);
        }
    }
    // Second pass: every date query comes after all the identifier queries, and the expected
    // payloads are queued in the same order as the events.
    for (const auto& [entry, answer] : met) {
        mdls_calls.push_back({"-name", "kMDItemLastUsedDate", "-raw", entry});
        mdls.set_stdout(answer->date, static_cast<int>(mdls_calls.size()));
        expected.push_back(Json(answer->expected));
    }

    support::FakeApp app;
    uninstall::apps::scan(app, Tiers(home.home(), {}, {}), roots);

    auto events = app.events();
    ASSERT_EQ(events.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].event, "apps://item");
        EXPECT_EQ(events[i].payload, expected[i]);
    }
    EXPECT_EQ(events.back().event, "apps://done");
    EXPECT_EQ(events.back().payload, Json(nullptr));
    // Matching the exact call lists shows that no tool ran for any skipped entry and no call was
    // repeated.
    EXPECT_EQ(mdls.calls(), mdls_calls);
    EXPECT_EQ(defaults.calls(), defaults_calls);
}

// Without Spotlight (as on Linux), identifiers come from the bundles' own Info lists through
// this platform's defaults, in either form a list is written; the leftovers named after them
// count, and a list that names no usable identifier gives only the name's.
TEST(AppScan, WithoutSpotlightTheInfoListNamesTheIdentifier) {
    // With mdls unreachable, every identifier must come from the bundle's own Info list. Both the
    // binary and the XML encoding are read.
    support::FixtureHome home;
    support::redirect_to_missing("mdls");
    using Format = support::BundleInfo::Format;
    home.app_bundle("Applications/Zoom.app", {"us.zoom.xos", "", Format::binary});
    home.app_bundle("Applications/Figma.app", {"com.figma.Desktop", "", Format::xml});
    home.app_bundle("Applications/Bare.app");
    // "../Documents" fails the identifier rule, so Documents/notes.txt is never counted for Odd.
    home.app_bundle("Applications/Odd.app", {"../Documents", "", Format::binary});
    home.app_bundle("Applications/Broken.app");
    // A binary header followed by junk cannot be read as a list, so Broken is given no identifier.
    home.text("Applications/Broken.app/Contents/Info.plist", "bplist00 cut short");
    home.file("Library/Preferences/us.zoom.xos.plist", 3000);
    home.file("Library/Saved Application State/us.zoom.xos.savedState/windows.plist", 5000);
    home.file("Library/Caches/com.figma.Desktop/blob", 7000);
    home.file("Library/Application Support/Figma/db", 9000);
    home.file("Library/Caches/Bare/blob", 1000);
    home.file("Library/Preferences/Broken.plist", 1000);  // named after neither
    home.file("Documents/notes.txt", 2000);

    auto sizes = [&](std::initializer_list<std::string_view> rels) {
        std::uint64_t sum = 0;
        for (auto rel : rels) sum += support::allocated_tree(home / rel);
        return sum;
    };
    struct Case {
        std::string app, bundle_id;
        std::uint64_t leftover_bytes;
    };
    const Case cases[] = {
        {"Zoom", "us.zoom.xos",
         sizes({"Library/Preferences/us.zoom.xos.plist", "Library/Saved Application State/us.zoom.xos.savedState"})},
        {"Figma", "com.figma.Desktop", sizes({"Library/Caches/com.figma.Desktop", "Library/Application Support/Figma"})},
        {"Bare", "", sizes({"Library/Caches/Bare"})},
        {"Odd", "", 0},  // no identifier: nothing is named after it
        {"Broken", "", 0},
    };
    const Tiers tiers(home.home(), {}, {});
    for (const auto& c : cases) {
        auto info = uninstall::apps::describe(tiers, home / ("Applications/" + c.app + ".app"));
        ASSERT_TRUE(info) << c.app;
        EXPECT_EQ(info->bundle_id, c.bundle_id) << c.app;
        EXPECT_EQ(info->leftover_bytes, c.leftover_bytes) << c.app;
    }
    // This keeps the Zoom row from matching trivially at zero.
    ASSERT_GT(cases[0].leftover_bytes, 0u);
}

// Info lists that would expand past what a list may cost (references that multiply, a string
// of megabytes referenced a hundred thousand times, nesting past any real list, also behind
// an apostrophe or a quoted bracket), whether under the identifier's key or another, and
// lists within every limit whose identifier is a megabyte long or prints as forty: the scan
// goes on with no identifier, and counts only the leftovers named after the app.
TEST(AppScan, AnInfoListPastTheLimitsOrNamingAHugeIdentifierGivesNoIdentifier) {
    // Each hostile list replaces one app's Info.plist. Each app also has a cache folder named
    // after it, which is the only leftover it may count.
    support::FixtureHome home;
    support::redirect_to_missing("mdls");
    auto lists = support::hostile_values("CFBundleIdentifier");
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string name = "Bomb" + std::to_string(i);
        home.app_bundle("Applications/" + name + ".app");
        home.text("Applications/" + name + ".app/Contents/Info.plist", lists[i].bytes);
        home.file("Library/Caches/" + name + "/blob", 4000);
    }
    support::FakeApp app;
    uninstall::apps::scan(app, Tiers(home.home(), {}, {}), std::vector<std::string>{home / "Applications"});
    auto events = app.events();
    ASSERT_EQ(events.size(), lists.size() + 1);
    EXPECT_EQ(events.back().event, "apps://done");
    events.pop_back();
    for (const auto& event : events) {
        EXPECT_EQ(event.event, "apps://item");
        const std::string name = event.payload.at("name");
        // Names are "Bomb" followed by the index, so substr(4) recovers the index and the failure
        // message can say which list broke.
        const auto& what = lists.at(std::stoul(name.substr(4))).what;
        EXPECT_EQ(event.payload.at("bundle_id"), "") << what;
        EXPECT_EQ(event.payload.at("leftover_bytes"), support::allocated_tree(home / ("Library/Caches/" + name))) << what;
        // A payload under 4 KiB shows that no oversized identifier reached the JSON.
        EXPECT_LT(json::dump(event.payload).size(), 4096u) << what;
    }
}

// Each app counts only what no other installed app claims: an agent that begins a longer
// installed identifier is that app's, and a name two apps share is neither's alone.
TEST(AppScan, EachAppCountsOnlyTheLeftoversNoOtherInstalledAppClaims) {
    // Claims are resolved across the whole scan, not per app. Caches/Notes matches both Notes apps
    // by name, so neither counts it. Each still counts its own identifier's cache.
    support::FixtureHome home;
    support::redirect_to_missing("mdls");
    home.app_bundle("System Applications/Notes.app", {"com.example.notes", "", support::BundleInfo::Format::xml});
    home.app_bundle("Applications/Notes.app", {"com.other.notes", "", support::BundleInfo::Format::xml});
    home.app_bundle("Applications/Acme Suite.app", {"com.acme.suite", "", support::BundleInfo::Format::xml});
    home.app_bundle("Applications/Acme Suite Editor.app", {"com.acme.suite.editor", "", support::BundleInfo::Format::xml});
    for (auto rel : {"Library/Caches/Notes/c", "Library/Caches/com.example.notes/c", "Library/Caches/com.other.notes/c",
                     "Library/LaunchAgents/com.acme.suite.helper.plist", "Library/LaunchAgents/com.acme.suite.editor.plist",
                     "Library/LaunchAgents/com.acme.suite.editor.sync.plist"}) {
        home.file(rel, 3000);
    }
    auto sizes = [&](std::initializer_list<std::string_view> rels) {
        std::uint64_t sum = 0;
        for (auto rel : rels) sum += support::allocated_tree(home / rel);
        return sum;
    };
    support::FakeApp app;
    const std::vector<std::string> roots = {home / "System Applications", home / "Applications"};
    uninstall::apps::scan(app, Tiers(home.home(), {}, {}), roots);
    // Keyed by bundle path, because the two Notes apps share a display name.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> found;  // path: bytes, count
    for (const auto& event : app.events()) {
        if (event.event == "apps://item") {
            found[event.payload.at("path")] = {event.payload.at("leftover_bytes"), event.payload.at("leftover_count")};
        }
    }
    using Counted = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(found[home / "System Applications/Notes.app"], (Counted{sizes({"Library/Caches/com.example.notes"}), 1}));
    EXPECT_EQ(found[home / "Applications/Notes.app"], (Counted{sizes({"Library/Caches/com.other.notes"}), 1}));
    // com.acme.suite.helper begins only com.acme.suite, so it goes to Suite.
    EXPECT_EQ(found[home / "Applications/Acme Suite.app"],
              (Counted{sizes({"Library/LaunchAgents/com.acme.suite.helper.plist"}), 1}));
    // Both editor agents begin com.acme.suite.editor, which is longer than com.acme.suite, so
    // Suite Editor takes them and Suite does not.
    EXPECT_EQ(found[home / "Applications/Acme Suite Editor.app"],
              (Counted{sizes({"Library/LaunchAgents/com.acme.suite.editor.plist",
                              "Library/LaunchAgents/com.acme.suite.editor.sync.plist"}),
                       2}));
}

// An app that is only a link is shown as one, with where the app lies, and counts no
// leftovers: they stay with the app.
TEST(AppScan, AnAppThatIsOnlyALinkSaysWhereTheAppLiesAndCountsNoLeftovers) {
    support::FixtureHome home;
    support::redirect_to_missing("mdls");
    // The 3,000,000 passed to the real bundle makes its size far larger than the link's, so a size
    // taken through the link would show.
    const std::string real = home.app_bundle("Tools/Notely.app", {"com.example.notely", "", support::BundleInfo::Format::xml}, 3'000'000);
    const std::string link = home.symlink("Applications/Notely.app", real);
    const std::string plain = home.app_bundle("Applications/Plain.app", {"com.example.plain", "", support::BundleInfo::Format::xml});
    home.file("Library/Caches/com.example.notely/blob", 9000);
    home.file("Library/Caches/com.example.plain/blob", 9000);
    const Tiers tiers(home.home(), {}, {});

    // describe reads the identifier through the link, but records only the link's own size and
    // reports no leftovers.
    auto linked = uninstall::apps::describe(tiers, link);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->linked_to, real);
    EXPECT_EQ(linked->bundle_id, "com.example.notely");
    EXPECT_EQ(linked->leftover_bytes, 0u);
    EXPECT_EQ(linked->leftover_count, 0u);
    EXPECT_EQ(linked->size, support::allocated(link));

    // Its details offer nothing either: a link moves nothing.
    EXPECT_TRUE(uninstall::app_leftovers(tiers, link).empty());

    // A real bundle beside it still counts its cache, showing the zero above comes from the link
    // and not from the fixture.
    auto own = uninstall::apps::describe(tiers, plain);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->linked_to, "");
    EXPECT_EQ(own->leftover_count, 1u);
    EXPECT_EQ(own->leftover_bytes, support::allocated_tree(home / "Library/Caches/com.example.plain"));
}

// Absent roots are not errors: the scan still finishes with its single done event.
TEST(AppScan, MissingRootsGiveOnlyTheDoneEvent) {
    support::FixtureHome home;
    support::FakeApp app;
    const std::vector<std::string> roots = {home / "none", home / "Applications/none"};
    uninstall::apps::scan(app, Tiers(home.home(), {}, {}), roots);
    auto events = app.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "apps://done");
}

// The system folder comes first, then Applications under the home given to Tiers.
TEST(AppScan, DefaultRootsAreTheSystemFolderThenTheHomeFolder) {
    EXPECT_EQ(uninstall::installed::default_roots(Tiers("/Users/u", {}, {})),
              (std::vector<std::string>{"/Applications", "/Users/u/Applications"}));
}

}  // namespace
