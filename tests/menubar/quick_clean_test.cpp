#include "menubar/quick_clean.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "clean/clean.h"
#include "commands/dispatch.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "support/fake_app.h"
#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::Found;
using scan::ScanItem;

const Tiers TIERS("/Users/u", {}, {});

ScanItem item(std::string source, std::string path, std::uint64_t size, Tier tier) {
    return ScanItem{path, source, path.substr(path.rfind('/') + 1), size, tier, "reason"};
}

struct Started {
    std::vector<std::vector<CleanRequest>> lists;
    std::vector<bool> flags;
};

TEST(QuickClean, HandsEveryGreenItemInSourceOrderToTheCleanUnconfirmed) {
    std::vector<scan::Source> sources = {
        {"caches", [](const Tiers&) -> Found {
             return std::vector{item("caches", "/c/b", 5, Tier::green), item("caches", "/c/amber", 9, Tier::amber),
                                item("caches", "/c/a", 7, Tier::green)};
         }},
        {"logs", [](const Tiers&) -> Found { return std::unexpected(std::string("Couldn't read /l: no")); }},
        {"installers", [](const Tiers&) -> Found {
             return std::vector{item("installers", "/d/Setup.DMG", 100, Tier::amber),
                                item("installers", "/d/x.pkg", 3, Tier::green)};
         }},
        {"docker", [](const Tiers&) -> Found {
             return std::vector{ScanItem{"docker://build-cache", "docker", "Build cache", 11, Tier::green, "r"},
                                item("docker", "/red", 1, Tier::red)};
         }},
    };
    support::FakeApp app;
    Started started;
    menubar::run_quick_clean(app, TIERS, sources, [&](shell::App&, std::vector<CleanRequest> list, bool flag) {
        started.lists.push_back(std::move(list));
        started.flags.push_back(flag);
    });
    ASSERT_EQ(started.lists.size(), 1u);
    EXPECT_EQ(started.flags, std::vector<bool>{false});
    EXPECT_EQ(started.lists[0], (std::vector<CleanRequest>{
                                    {"/c/b", "b", "caches", 5},
                                    {"/c/a", "a", "caches", 7},
                                    {"/d/x.pkg", "x.pkg", "installers", 3},
                                    {"docker://build-cache", "Build cache", "docker", 11},
                                }));
    EXPECT_TRUE(app.events().empty());
}

TEST(QuickClean, NothingGreenStillStartsAClean) {
    std::vector<scan::Source> sources = {
        {"caches", [](const Tiers&) -> Found { return std::vector<ScanItem>{}; }},
        {"docker", [](const Tiers&) -> Found { return std::unexpected(std::string("Docker isn't installed on this Mac")); }},
    };
    support::FakeApp app;
    Started started;
    menubar::run_quick_clean(app, TIERS, sources, [&](shell::App&, std::vector<CleanRequest> list, bool flag) {
        started.lists.push_back(std::move(list));
        started.flags.push_back(flag);
    });
    ASSERT_EQ(started.lists.size(), 1u);
    EXPECT_TRUE(started.lists[0].empty());
    EXPECT_EQ(started.flags, std::vector<bool>{false});
}

TEST(QuickClean, RunsTheEightSourcesInTheirOrder) {
    std::vector<std::string_view> names;
    for (const auto& source : menubar::quick_clean_sources()) names.push_back(source.name);
    EXPECT_THAT(names, testing::ElementsAre("caches", "logs", "installers", "xcode", "dev_caches", "app_datacaches",
                                            "sandbox_caches", "docker"));
}

}  // namespace

namespace {

// The command on a fixture home, real sources and the real clean: green junk goes, an
// installer image named in capitals (amber) stays.
TEST(QuickClean, TheCommandCleansTheGreenItemsOfTheEightSources) {
    support::FixtureHome home;
    home.file("Library/Caches/com.example.app/blob", 30'000);
    home.file("Downloads/tool.dmg", 20'000);
    home.file("Downloads/Setup.DMG", 20'000);
    home.file("Documents/keep.txt", 100);
    support::redirect_to_missing("getconf");
    support::DockerCandidates no_docker({home / "no/docker"});
    const std::uint64_t green_bytes =
        support::allocated_tree(home / "Library/Caches/com.example.app") + support::allocated(home / "Downloads/tool.dmg");

    support::FakeApp app;
    commands::handle(commands::table(), app, "quick_clean", Json::object(), [](commands::Outcome o) {
        EXPECT_TRUE(o.has_value());
    });
    ASSERT_TRUE(app.wait_for("clean://done", 1, 60'000));

    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(home / "Library/Caches/com.example.app"));
    EXPECT_FALSE(fs::exists(home / "Downloads/tool.dmg"));
    EXPECT_TRUE(fs::exists(home / "Library/Caches"));
    EXPECT_TRUE(fs::exists(home / "Downloads/Setup.DMG"));
    EXPECT_TRUE(fs::exists(home / "Documents/keep.txt"));
    auto events = app.events();
    for (const auto& event : events) {
        EXPECT_TRUE(event.event == "clean://progress" || event.event == "clean://done") << event.event;
        if (event.event == "clean://progress") {
            EXPECT_EQ(event.payload["verb"], "freed") << event.payload["path"];
        }
    }
    const Json& summary = events.back().payload;
    EXPECT_EQ(summary["skipped"], Json::array());
    EXPECT_EQ(summary["trashed_bytes"], 0);
    EXPECT_EQ(summary["freed_bytes"], green_bytes);
}

// The items keep their names' bytes on the way to the clean: what a quick clean removes is
// gone, and the next quick clean has nothing left to offer.
TEST(QuickClean, NamesThatAreNotUtf8GoAndAreNotOfferedAgain) {
    support::FixtureHome home;
    home.file("Library/Caches/caf\xE9/blob", 30'000);
    home.allocate("Library/Application Support/App\xFF/Cache/blob", 6'000'000);
    const std::string kept = home.file("Library/Application Support/App\xFF/settings.json", 10);
    const Tiers tiers(home.home(), {}, {});
    const std::vector<scan::Source> sources = {{scan::caches::NAME, scan::caches::scan},
                                               {scan::app_datacaches::NAME, scan::app_datacaches::scan}};
    support::FakeApp app;
    clean::CleanSummary summary;
    menubar::run_quick_clean(app, tiers, sources, [&](shell::App& job, std::vector<CleanRequest> list, bool flag) {
        EXPECT_EQ(list.size(), 2u);
        summary = clean::run(job, tiers, list, flag, "immediate");
    });
    EXPECT_EQ(summary.skipped, std::vector<clean::SkippedItem>{});
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(home / "Library/Caches/caf\xE9"));
    EXPECT_FALSE(fs::exists(home / "Library/Application Support/App\xFF/Cache"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(menubar::green_requests(tiers, sources), std::vector<CleanRequest>{});
}

// A quick clean started while a clean of the main window runs waits for it: it neither
// scans the items being removed nor mixes its records with the other job's.
TEST(QuickClean, WaitsForARunningClean) {
    support::FixtureHome home;
    const std::string h = home.home();
    std::vector<CleanRequest> requests;
    for (int i = 0; i < 100; ++i) {
        const std::string cache = "Library/Caches/com.running" + std::to_string(i);
        home.file(cache + "/blob", 2'000);
        requests.push_back({h + "/" + cache, cache.substr(cache.rfind('/') + 1), "caches", 2});
    }
    home.file("Library/Logs/quick.log", 5'000);
    support::redirect_to_missing("getconf");
    support::DockerCandidates no_docker({home / "no/docker"});

    support::FakeApp app;
    clean::start_clean(app, requests, false);
    ASSERT_TRUE(app.wait_for("clean://progress"));
    menubar::quick_clean(app);
    ASSERT_TRUE(app.wait_for("clean://done", 2, 60'000));

    // Two runs, each whole: the quick clean found only what the first one left.
    std::vector<std::vector<std::string>> runs(1);
    for (const auto& e : app.events()) {
        if (e.event == "clean://progress") runs.back().push_back(e.payload["path"]);
        if (e.event == "clean://done") runs.emplace_back();
    }
    runs.pop_back();
    ASSERT_EQ(runs.size(), 2u);
    const auto& first = runs[0].size() == requests.size() ? runs[0] : runs[1];
    const auto& quick = runs[0].size() == requests.size() ? runs[1] : runs[0];
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(first[i], requests[i].path);
    EXPECT_THAT(quick, testing::Contains(h + "/Library/Logs/quick.log"));
    for (const auto& path : quick) EXPECT_THAT(path, testing::Not(testing::HasSubstr("com.running"))) << path;
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Logs/quick.log"));
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Logs"));
}

}  // namespace
