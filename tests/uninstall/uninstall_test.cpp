// Uninstalling apps on a fixture home: what moved to the Trash, what stayed, what the
// events and the history say.
#include "uninstall/uninstall.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <functional>

#include "clean/log.h"
#include "core/build_config.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "support/hostile_plists.h"
#include "uninstall/apps.h"

namespace {

using safety::tiers::Tiers;
using support::FixtureTool;

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<Json> payloads(const support::FakeApp& app, std::string_view event) {
    std::vector<Json> out;
    for (const auto& e : app.events())
        if (e.event == event) out.push_back(e.payload);
    return out;
}

// Moves go through the registry's osascript as shipped (Finder's script, answered here by
// the stand-in), so the whole route to the Trash is the real one.
class Uninstall : public testing::Test {
protected:
    support::FixtureHome home;
    support::FakeApp app;
};

TEST_F(Uninstall, TwoAppsWithOneWhitelistedLeftover) {
    std::string a = home.app_bundle("Applications/A.app", 20'000);
    std::string b = home.app_bundle("Applications/B.app", 30'000);
    home.file("Library/Caches/com.example.a/blob", 9000);
    home.text("Library/Preferences/com.example.a.plist", "<plist/>");
    home.file("Library/Application Support/com.example.b/data", 4000);
    home.file("Library/Logs/B/today.log", 2000);
    home.file("Library/Caches/com.example.other/blob", 1000);
    const std::string kept = home / "Library/Application Support/com.example.b";
    Tiers tiers(home.home(), {kept}, {});

    FixtureTool mdls("mdls");
    mdls.set_stdout_for({"-name", "kMDItemCFBundleIdentifier", "-raw", a}, "com.example.a")
        .set_stdout_for({"-name", "kMDItemCFBundleIdentifier", "-raw", b}, "com.example.b");

    struct Expected {
        std::string path;
        std::uint64_t size;
        std::string in_trash;  // empty: skipped
    };
    const std::vector<Expected> expected = {
        {a, support::allocated_tree(a), "A.app"},
        {home / "Library/Caches/com.example.a", support::allocated_tree(home / "Library/Caches/com.example.a"),
         "com.example.a"},
        {home / "Library/Preferences/com.example.a.plist", support::allocated(home / "Library/Preferences/com.example.a.plist"),
         "com.example.a.plist"},
        {b, support::allocated_tree(b), "B.app"},
        {kept, support::allocated_tree(kept), ""},
        {home / "Library/Logs/B", support::allocated_tree(home / "Library/Logs/B"), "B"},
    };

    const clean::JobId job = 7;
    auto summary = uninstall::run(app, tiers, {a, b}, job);

    const std::string refusal = "Refused: " + kept + " is protected";
    std::uint64_t moved = 0;
    std::vector<clean::LogEntry> lines;
    for (const auto& e : expected) {
        auto name = e.path.substr(e.path.rfind('/') + 1);
        if (e.in_trash.empty()) {
            lines.push_back({0, "SKIP", name, e.path, e.size, refusal, ""});
            continue;
        }
        moved += e.size;
        lines.push_back({0, "TRASH", name, e.path, e.size, "uninstalled", e.in_trash});
    }
    EXPECT_EQ(summary, (clean::CleanSummary{0, moved, {{"com.example.b", kept, refusal, expected[4].size}}, job}));

    // What is gone, what reached the Trash, what must still be there.
    for (const auto& e : expected) {
        if (e.in_trash.empty()) continue;
        EXPECT_FALSE(exists(e.path)) << e.path;
        EXPECT_TRUE(exists(home / ".Trash/" + e.in_trash)) << e.in_trash;
    }
    EXPECT_TRUE(exists(home / ".Trash/A.app/Contents/MacOS/A"));
    EXPECT_TRUE(exists(kept + "/data"));
    EXPECT_TRUE(exists(home / "Library/Caches/com.example.other/blob"));
    EXPECT_TRUE(exists(home / "Library/Application Support"));
    EXPECT_TRUE(exists(home / "Library/Logs"));

    auto progress = payloads(app, "clean://progress");
    ASSERT_EQ(progress.size(), expected.size());
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& e = expected[i];
        bool skipped = e.in_trash.empty();
        if (!skipped) running += e.size;
        Json want = {{"path", e.path},
                     {"name", e.path.substr(e.path.rfind('/') + 1)},
                     {"size", e.size},
                     {"verb", skipped ? "skipped" : "trashed"},
                     {"detail", skipped ? refusal : ""},
                     {"freed_bytes", 0},
                     {"trashed_bytes", running},
                     {"done", i + 1},
                     {"total", expected.size()},
                     {"job", job},
                     {"went", 0}};
        EXPECT_EQ(progress[i], want) << i;
    }
    EXPECT_TRUE(payloads(app, "clean://done").empty());

    // Each entry's line as the clean writes its own, the kept one's a SKIP line.
    auto history = clean::log::read_history();
    ASSERT_EQ(history.size(), lines.size() + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        history[i].ts_ms = 0;
        EXPECT_EQ(history[i], lines[i]) << i;
    }
    EXPECT_EQ(history.back().op, "DONE");
    EXPECT_EQ(history.back().name, "");
    EXPECT_EQ(history.back().path, "");
    EXPECT_EQ(history.back().bytes, moved);
    EXPECT_EQ(history.back().detail, fmt::format("2 apps uninstalled · {} to Trash · 1 skipped", moved));
    EXPECT_GT(history.back().ts_ms, 0u);
}

TEST_F(Uninstall, EveryPathPassesTheCleanRoutesRefusalsOnItsRealLocation) {
    home.file("Documents/report.pdf", 100);
    home.symlink("Shortcut", home / "Documents");
    home.file(".Trash/old.zip", 100);
    home.file("Library/Caches/com.example.a/blob", 100);
    std::string ok = home / "Library/Caches/com.example.a";
    Tiers tiers(home.home(), {}, {});
    const std::string nul("/tmp/a\0b", 8);
    struct Case {
        std::string path, reason;
    };
    const std::vector<Case> cases = {
        {"Applications/A.app", "Refused: only absolute paths"},
        {"-rf", "Refused: only absolute paths"},
        {"docker://build-cache", "Refused: only absolute paths"},
        {"appcache://Slack", "Refused: only absolute paths"},
        {nul, "Refused: a path may not contain a NUL byte"},
        {"/System", "Refused: /System is protected"},
        {home.home(), "Refused: " + home.home() + " is protected"},
        {home / "Library", "Refused: " + (home / "Library") + " is protected"},  // holds Mail and Messages
        {home / "Documents/report.pdf", "Refused: " + (home / "Documents/report.pdf") + " is protected"},
        {home / "Shortcut/report.pdf", "Refused: " + (home / "Shortcut/report.pdf") + " is protected"},
        {home / ".Trash/../Documents", "Refused: " + (home / ".Trash/../Documents") + " is protected"},
        {"/usr/bin/true", "Refused: /usr/bin/true is protected"},
        {home / ".Trash/old.zip", "Refused: " + (home / ".Trash/old.zip") + " is already in the Trash"},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(c.path);
    paths.push_back(ok);

    auto summary = uninstall::trash_all(app, tiers, uninstall::measure(paths));

    ASSERT_EQ(summary.skipped.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(summary.skipped[i].reason, cases[i].reason) << i;
    EXPECT_TRUE(exists(home / "Documents/report.pdf"));
    EXPECT_TRUE(exists(home / "Shortcut"));
    EXPECT_TRUE(exists(home / ".Trash/old.zip"));
    EXPECT_TRUE(exists("/usr/bin/true"));
    EXPECT_FALSE(exists(ok));
    EXPECT_TRUE(exists(home / ".Trash/com.example.a/blob"));
    EXPECT_EQ(summary.trashed_bytes, support::allocated_tree(home / ".Trash/com.example.a"));

    // A SKIP line saying why for each refused path; the app (the first path) did not move, so
    // none counts.
    auto history = clean::log::read_history();
    ASSERT_EQ(history.size(), cases.size() + 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(history[i].op, "SKIP") << i;
        EXPECT_EQ(history[i].detail, cases[i].reason) << i;
    }
    EXPECT_EQ(history[cases.size()].op, "TRASH");
    EXPECT_EQ(history[cases.size()].path, ok);
    EXPECT_EQ(history.back().detail, fmt::format("0 apps uninstalled · {} to Trash · {} skipped", summary.trashed_bytes,
                                                 cases.size()));
}

// Without Spotlight (as on Linux) the uninstaller takes the identifier the app scan counted
// by, from the bundle's Info list: what it lists and moves are the leftovers the scan measured,
// and what merely resembles them stays.
TEST_F(Uninstall, WithoutSpotlightTheInfoListsIdentifierFindsTheLeftoversThatMove) {
    support::redirect_to_missing("mdls");
    const std::string zoom =
        home.app_bundle("Applications/zoom.us.app", {"us.zoom.xos", "", support::BundleInfo::Format::binary}, 20'000);
    const std::string prefs = home.file("Library/Preferences/us.zoom.xos.plist", 3000);
    const std::string state = home.folder("Library/Saved Application State/us.zoom.xos.savedState");
    home.file("Library/Saved Application State/us.zoom.xos.savedState/windows.plist", 5000);
    const std::string agent = home.file("Library/LaunchAgents/us.zoom.xos.updater.plist", 500);
    const std::vector<std::string> kept = {
        home.file("Library/Preferences/us.zoom.other.plist", 100), home.file("Library/Preferences/com.other.plist", 100),
        home.file("Library/LaunchAgents/com.other.us.zoom.xos.plist", 100), home.file("Documents/zoom notes.txt", 100)};
    Tiers tiers(home.home(), {}, {});

    const std::vector<uninstall::Leftover> found = {
        {agent, support::allocated(agent), {}}, {prefs, support::allocated(prefs), {}},
        {state, support::allocated_tree(state), {}}};
    EXPECT_EQ(uninstall::app_leftovers(tiers, zoom), found);
    std::uint64_t leftover_bytes = 0;
    for (const auto& leftover : found) leftover_bytes += leftover.size;
    EXPECT_EQ(uninstall::apps::describe(tiers, zoom)->leftover_bytes, leftover_bytes);

    auto summary = uninstall::run(app, tiers, {zoom});
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.trashed_bytes, support::allocated_tree(home / ".Trash/zoom.us.app") + leftover_bytes);
    for (const std::string& gone : {zoom, prefs, state, agent}) EXPECT_FALSE(exists(gone)) << gone;
    for (std::string_view name : {"zoom.us.app", "us.zoom.xos.plist", "us.zoom.xos.savedState", "us.zoom.xos.updater.plist"}) {
        EXPECT_TRUE(exists(home / (".Trash/" + std::string(name)))) << name;
    }
    EXPECT_TRUE(exists(home / ".Trash/us.zoom.xos.savedState/windows.plist"));
    for (const auto& path : kept) EXPECT_TRUE(exists(path)) << path;
}

// A leftover belongs to the app being removed and to no other installed app: an agent of
// another app whose identifier goes on from this one's last word, or extends this one's
// (the longest installed identifier a name begins with owns it), another installed app's
// files by its own name, another vendor's files and Apple's own are neither offered nor
// moved, and stay byte for byte as they were. Identifiers come from the Info lists.
TEST(UninstallLeftovers, OnlyTheAppsOwnAreOfferedAndMovedAndTheRestStaysByteForByte) {
    support::redirect_to_missing("mdls");
    struct Installed {
        std::string bundle, id;
    };
    struct Case {
        std::string bundle, id;
        std::vector<std::string> own;        // relative to the home folder
        std::vector<Installed> installed;    // the other apps beside it
        std::vector<std::string> others;     // files that are not its own
    };
    const Case cases[] = {
        {"Applications/Microsoft Teams classic.app", "com.microsoft.teams",
         {"Library/Caches/com.microsoft.teams", "Library/LaunchAgents/com.microsoft.teams.helper.plist",
          "Library/LaunchAgents/com.microsoft.teams.plist", "Library/Preferences/com.microsoft.teams.plist"},
         {{"Applications/Microsoft Teams.app", "com.microsoft.teams2"}},
         {"Library/Application Support/Microsoft Teams", "Library/Caches/com.microsoft.teams2",
          "Library/LaunchAgents/com.microsoft.teams2.launcher.plist", "Library/Preferences/com.microsoft.teams2.plist"}},
        {"Applications/Example.app", "com.example",
         {"Library/Application Support/com.example", "Library/LaunchAgents/com.example.agent.plist"},
         {},
         {"Library/LaunchAgents/com.examplesoft.updater.plist", "Library/Application Support/com.examplesoft"}},
        {"Applications/Claims Apple.app", "com.apple",
         {"Library/Caches/Claims Apple"},
         {},
         {"Library/Caches/com.apple", "Library/LaunchAgents/com.apple.Safari.SafeBrowsing.plist",
          "Library/Preferences/com.apple.plist", "Library/Caches/com.apple.Safari"}},
        // An installed app whose identifier extends this one's: its agents, under any name
        // that begins with its identifier, are its own; this app's own helper agent is not.
        {"Applications/Acme Suite.app", "com.acme.suite",
         {"Library/Application Support/Acme Suite", "Library/Caches/com.acme.suite",
          "Library/LaunchAgents/com.acme.suite.plist", "Library/LaunchAgents/com.acme.suite.updater.plist",
          "Library/Preferences/com.acme.suite.plist"},
         {{"Applications/Acme Suite Editor.app", "com.acme.suite.editor"}},
         {"Library/LaunchAgents/com.acme.suite.editor.plist", "Library/LaunchAgents/com.acme.suite.editor.helper.plist",
          "Library/Caches/com.acme.suite.editor", "Library/Preferences/com.acme.suite.editor.plist",
          "Library/Saved Application State/com.acme.suite.editor.savedState",
          "Library/Application Support/Acme Suite Editor"}},
        // The other way round: the longer identifier takes its own, never the shorter one's.
        {"Applications/Acme Suite Editor.app", "com.acme.suite.editor",
         {"Library/Caches/com.acme.suite.editor", "Library/LaunchAgents/com.acme.suite.editor.plist"},
         {{"Applications/Acme Suite.app", "com.acme.suite"}},
         {"Library/LaunchAgents/com.acme.suite.plist", "Library/Caches/com.acme.suite",
          "Library/LaunchAgents/com.acme.suite.updater.plist", "Library/Application Support/Acme Suite"}},
        {"Applications/Google Chrome.app", "com.google.Chrome",
         {"Library/Application Support/Google Chrome", "Library/Caches/com.google.Chrome",
          "Library/LaunchAgents/com.google.Chrome.framework.plist", "Library/Preferences/com.google.Chrome.plist",
          "Library/Saved Application State/com.google.Chrome.savedState"},
         {{"Applications/Google Chrome Canary.app", "com.google.Chrome.canary"}},
         {"Library/Caches/com.google.Chrome.canary", "Library/LaunchAgents/com.google.Chrome.canary.plist",
          "Library/LaunchAgents/com.google.Chrome.canary.updater.plist",
          "Library/Preferences/com.google.Chrome.canary.plist",
          "Library/Saved Application State/com.google.Chrome.canary.savedState",
          "Library/Application Support/Google Chrome Canary"}},
        // An identifier that begins two others: each agent goes to the longest that begins it.
        {"Applications/Tool.app", "com.example.tool",
         {"Library/Caches/com.example.tool", "Library/LaunchAgents/com.example.tool.plist",
          "Library/LaunchAgents/com.example.tool.sync.plist", "Library/Logs/Tool"},
         {{"Applications/Tool Pro.app", "com.example.tool.pro"}, {"Applications/Tool Pro Max.app", "com.example.tool.pro.max"}},
         {"Library/Caches/com.example.tool.pro", "Library/LaunchAgents/com.example.tool.pro.plist",
          "Library/LaunchAgents/com.example.tool.pro.agent.plist", "Library/LaunchAgents/com.example.tool.pro.max.plist",
          "Library/Logs/Tool Pro", "Library/Logs/Tool Pro Max"}},
    };
    for (const auto& c : cases) {
        support::FixtureHome fresh;
        const std::string app_path = fresh.app_bundle(c.bundle, {c.id, "", support::BundleInfo::Format::binary}, 1000);
        for (const auto& other : c.installed) {
            fresh.app_bundle(other.bundle, {other.id, "", support::BundleInfo::Format::xml}, 1000);
        }
        for (const auto& path : c.own) fresh.file(path.ends_with(".plist") ? path : path + "/data", 4000, 'o');
        for (const auto& path : c.others) fresh.file(path.ends_with(".plist") ? path : path + "/data", 3000, 'x');
        const auto before = support::tree_bytes(fresh.home());

        std::vector<uninstall::Leftover> offered = uninstall::app_leftovers(app_path);
        std::vector<std::string> offered_paths;
        for (const auto& leftover : offered) offered_paths.push_back(leftover.path);
        std::vector<std::string> own;
        for (const auto& path : c.own) own.push_back(fresh / path);
        EXPECT_EQ(offered_paths, own) << c.id;

        support::FakeApp events;
        uninstall::uninstall_apps(events, {app_path});
        ASSERT_TRUE(events.wait_for("clean://done")) << c.id;
        auto done = payloads(events, "clean://done");
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0]["skipped"], Json::array()) << c.id;
        EXPECT_EQ(payloads(events, "clean://progress").size(), own.size() + 1) << c.id;
        auto history = clean::log::read_history();
        ASSERT_FALSE(history.empty());
        EXPECT_TRUE(history.back().detail.starts_with("1 app uninstalled · ")) << history.back().detail;

        // Gone: the bundle and its own leftovers, each now in the Trash. Everything else of
        // the home is as it was, byte for byte.
        auto expected = before;
        auto gone_all = c.own;
        gone_all.push_back(c.bundle);
        for (const std::string& gone : gone_all) {
            EXPECT_FALSE(exists(fresh / gone)) << gone;
            EXPECT_TRUE(exists(fresh / (".Trash/" + gone.substr(gone.rfind('/') + 1)))) << gone;
            std::erase_if(expected, [&](const auto& entry) {
                return entry.first == gone || entry.first.starts_with(gone + "/");
            });
        }
        // The Trash and the history log are the uninstall's own.
        const std::string history_folder = std::string("Library/Application Support/") + build::APP_ID;
        auto unchanged = [&](auto tree) {
            std::erase_if(tree, [&](const auto& entry) {
                return entry.first.starts_with(".Trash") || entry.first.starts_with(history_folder);
            });
            return tree;
        };
        EXPECT_EQ(unchanged(support::tree_bytes(fresh.home())), unchanged(expected)) << c.id;
        for (const auto& path : c.others) EXPECT_TRUE(exists(fresh / path)) << path;
    }
}

// An Info list that would expand past what a list may cost, in objects, bytes or nesting,
// under the identifier's key or another: the app's leftovers are found at once, by its name
// alone.
TEST_F(Uninstall, AnInfoListPastTheLimitsOrNamingAHugeIdentifierLeavesTheLeftoversByName) {
    support::redirect_to_missing("mdls");
    auto lists = support::hostile_values("CFBundleIdentifier");
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string name = "Bomb" + std::to_string(i);
        const std::string bundle = home.app_bundle("Applications/" + name + ".app");
        home.text("Applications/" + name + ".app/Contents/Info.plist", lists[i].bytes);
        home.file("Library/Caches/" + name + "/blob", 4000);
        EXPECT_EQ(uninstall::app_leftovers(bundle),
                  (std::vector<uninstall::Leftover>{{home / ("Library/Caches/" + name),
                                                     support::allocated_tree(home / ("Library/Caches/" + name)), {}}}))
            << lists[i].what;
    }
}

TEST_F(Uninstall, AnAppPathThatIsNotAbsoluteIsRefusedWithoutAskingSpotlight) {
    home.file("Library/Caches/A/blob", 100);
    FixtureTool mdls("mdls");
    mdls.set_stdout("com.example.a");
    Tiers tiers(home.home(), {}, {});
    EXPECT_EQ(uninstall::plan(tiers, "Applications/A.app"), (uninstall::List{{"Applications/A.app", 0, "", true}}));
    EXPECT_EQ(mdls.call_count(), 0u);
    auto summary = uninstall::run(app, tiers, {"A.app"});
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].reason, "Refused: only absolute paths");
    EXPECT_TRUE(exists(home / "Library/Caches/A/blob"));
}

TEST_F(Uninstall, PlanKeepsTheBundleAsRequestedThenItsLeftovers) {
    std::string a = home.app_bundle("Applications/A.app");
    home.file("Library/Logs/A/l", 100);
    FixtureTool mdls("mdls");
    mdls.set_stdout("(null)");
    Tiers tiers(home.home(), {}, {});
    std::string requested = home / "Applications//A.app/";
    EXPECT_EQ(uninstall::plan(tiers, requested),
              (uninstall::List{{requested, support::allocated_tree(a), "", true},
                               {home / "Library/Logs/A", support::allocated_tree(home / "Library/Logs/A"), ""}}));
}

TEST_F(Uninstall, ALinkedLeftoverMovesAsTheLinkAndItsTargetStays) {
    home.file("Elsewhere/data", 5000);
    std::string link = home.symlink("Library/Caches/A", home / "Elsewhere");
    Tiers tiers(home.home(), {}, {});
    auto summary = uninstall::trash_all(app, tiers, uninstall::measure({link}));
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_FALSE(exists(link));
    struct stat status {};
    ASSERT_EQ(::lstat((home / ".Trash/A").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_TRUE(exists(home / "Elsewhere/data"));
}

// An app installed elsewhere and linked into Applications: moving the link would leave the
// app installed while the summary told of an uninstall. Nothing of it moves, and the
// sentence says where the app stays; both routes, the whole app and the detailed one.
TEST_F(Uninstall, AnAppThatIsALinkStaysWithItsLeftoversAndTheSummarySaysWhere) {
    const std::string real = home.app_bundle("Tools/Notely.app", 3'000'000);
    const std::string link = home.symlink("Applications/Notely.app", real);
    home.file("Library/Caches/Notely/blob", 9000);
    const std::string leftover = home / "Library/Caches/Notely";
    FixtureTool mdls("mdls");
    mdls.set_stdout("(null)");
    Tiers tiers(home.home(), {}, {});
    const std::string sentence = "Not uninstalled: " + link + " is only a link to the app at " + real +
                                 ", which stays there. Nothing of it was moved; remove the app from there if you "
                                 "no longer want it.";
    struct Case {
        const char* route;
        std::function<clean::CleanSummary()> run;
        std::vector<clean::SkippedItem> skipped;
    };
    const Case cases[] = {
        {"whole app", [&] { return uninstall::run(app, tiers, {link}, 1); },
         {{"Notely.app", link, sentence, support::allocated(link)}}},
        {"detailed", [&] { return uninstall::trash_all(app, tiers, uninstall::measure({link, leftover})); },
         {{"Notely.app", link, sentence, support::allocated(link)},
          {"Notely", leftover, "Kept with Notely.app, which stays at " + real + ".", support::allocated_tree(leftover)}}},
    };
    // The details offer nothing of it.
    EXPECT_TRUE(uninstall::app_leftovers(tiers, link).empty());
    for (const auto& c : cases) {
        auto summary = c.run();
        EXPECT_EQ(summary.trashed_bytes, 0u) << c.route;
        EXPECT_EQ(summary.skipped, c.skipped) << c.route;
        EXPECT_TRUE(exists(link)) << c.route;
        EXPECT_TRUE(exists(real + "/Contents")) << c.route;
        EXPECT_TRUE(exists(leftover + "/blob")) << c.route;
        EXPECT_FALSE(exists(home / ".Trash/Notely.app")) << c.route;
    }
    // A real bundle beside it still goes, leftovers and all.
    const std::string other = home.app_bundle("Applications/Other.app", 10'000);
    auto summary = uninstall::run(app, tiers, {other}, 1);
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_FALSE(exists(other));
    EXPECT_TRUE(exists(home / ".Trash/Other.app"));
}

// The account is of what moved: the apps whose bundle went, and a SKIP line for each entry
// that stayed, alone or beside an app that goes.
TEST(UninstallAccount, ALinkedAppCountsNoAppAndLeavesASkipLineAloneAndAmongOthers) {
    support::redirect_to_missing("mdls");
    struct Case {
        const char* what;
        bool with_other;
    };
    for (const auto& c : {Case{"alone", false}, Case{"among others", true}}) {
        support::FixtureHome home;
        const std::string real = home.app_bundle("Tools/Notely.app", {"com.example.notely", "", support::BundleInfo::Format::xml}, 3'000'000);
        const std::string link = home.symlink("Applications/Notely.app", real);
        const std::string kept_leftover = home.file("Library/Caches/com.example.notely/blob", 9000);
        const std::string other = home.app_bundle("Applications/Other.app", {"com.example.other", "", support::BundleInfo::Format::xml}, 10'000);
        const std::string other_cache = home.folder("Library/Caches/com.example.other");
        home.file("Library/Caches/com.example.other/blob", 5000);
        const auto kept_before = support::tree_bytes(real);
        const std::uint64_t link_size = support::allocated(link);
        const std::uint64_t other_bytes = support::allocated_tree(other) + support::allocated_tree(other_cache);

        std::vector<std::string> asked = {link};
        if (c.with_other) asked.push_back(other);
        support::FakeApp app;
        auto summary = uninstall::run(app, Tiers(home.home(), {}, {}), asked);

        using Line = std::pair<std::string, std::string>;  // op, path
        std::vector<Line> expected = {{"SKIP", link}};
        if (c.with_other) {
            expected.push_back({"TRASH", other});
            expected.push_back({"TRASH", other_cache});
        }
        auto history = clean::log::read_history();
        ASSERT_EQ(history.size(), expected.size() + 1) << c.what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((Line{history[i].op, history[i].path}), expected[i]) << c.what << " " << i;
        }
        EXPECT_EQ(history[0].bytes, link_size) << c.what;
        EXPECT_EQ(history[0].name, "Notely.app") << c.what;
        const std::uint64_t moved = c.with_other ? other_bytes : 0;
        EXPECT_EQ(summary.trashed_bytes, moved) << c.what;
        EXPECT_EQ(history.back().op, "DONE");
        EXPECT_EQ(history.back().bytes, moved) << c.what;
        EXPECT_EQ(history.back().detail,
                  c.with_other ? fmt::format("1 app uninstalled · {} to Trash · 1 skipped", moved)
                               : std::string("0 apps uninstalled · 0 to Trash · 1 skipped"));

        // The link, the app it leads to and that app's leftovers are as they were.
        EXPECT_TRUE(exists(link)) << c.what;
        EXPECT_EQ(support::tree_bytes(real), kept_before) << c.what;
        EXPECT_TRUE(exists(kept_leftover)) << c.what;
        EXPECT_EQ(exists(other), !c.with_other) << c.what;
    }
}

TEST(LinkedApp, OnlyALinkToAFolderIsAnAppElsewhere) {
    support::FixtureHome home;
    const std::string real = home.app_bundle("Tools/A.app");
    EXPECT_EQ(uninstall::installed::linked_app(home.symlink("Applications/A.app", real)), real);
    EXPECT_EQ(uninstall::installed::linked_app(home / "Applications/A.app/"), real);
    EXPECT_EQ(uninstall::installed::linked_app(real), std::nullopt);
    EXPECT_EQ(uninstall::installed::linked_app(home.symlink("Applications/Gone.app", home / "nowhere")), std::nullopt);
    home.file("Tools/file", 10);
    EXPECT_EQ(uninstall::installed::linked_app(home.symlink("Applications/File.app", home / "Tools/file")), std::nullopt);
    // A leftover that is a link is no app: it moves as the link.
    EXPECT_EQ(uninstall::installed::linked_app(home.symlink("Library/Caches/A", home / "Tools")), std::nullopt);
    EXPECT_EQ(uninstall::installed::linked_app("Applications/A.app"), std::nullopt);
}

}  // namespace
