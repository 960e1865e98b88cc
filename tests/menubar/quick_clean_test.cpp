#include "menubar/quick_clean.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "clean/clean.h"
#include "clean/policy.h"
#include "commands/dispatch.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/files.h"
#include "support/fixture_tool.h"
#include "support/offers.h"
#include "support/per_user_caches.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::Found;
using scan::ScanItem;

const Tiers TIERS("/Users/u", {}, {});
// A judge that refuses one green item that rebuilds, as the policy refuses a cache folder
// holding another disk.
const safety::locks::Offers OFFERS = support::judge_each(TIERS, [](const safety::locks::Offer& offer) {
    return offer.path == "/Users/u/Library/Caches/disk" ? std::string("Refused: /Users/u/Library/Caches/disk holds another disk")
                                                        : std::string();
});

ScanItem item(std::string source, std::string path, std::uint64_t size, Tier tier) {
    return ScanItem{path, source, path.substr(path.rfind('/') + 1), size, tier, "reason"};
}

struct Started {
    std::vector<std::vector<CleanRequest>> lists;
    std::vector<bool> flags;
};

// Only what rebuilds itself goes: a green installer or Trash item is the user's own file; and
// only what the judge does not refuse.
TEST(QuickClean, HandsEveryGreenItemThatRebuildsInSourceOrderToTheCleanUnconfirmed) {
    std::vector<scan::Source> sources = {
        {"caches", [](const Tiers&) -> Found {
             return std::vector{item("caches", "/Users/u/Library/Caches/b", 5, Tier::green),
                                item("caches", "/Users/u/Library/Caches/disk", 70, Tier::green),
                                item("caches", "/Users/u/Library/Caches/amber", 9, Tier::amber),
                                item("caches", "/Users/u/Library/Caches/a", 7, Tier::green)};
         }},
        {"logs", [](const Tiers&) -> Found { return std::unexpected(std::string("Couldn't read /l: no")); }},
        {"installers", [](const Tiers&) -> Found {
             return std::vector{item("installers", "/Users/u/Downloads/Setup.DMG", 100, Tier::amber),
                                item("installers", "/Users/u/Downloads/GoogleChrome.pkg", 3, Tier::green),
                                item("installers", "/Applications/Install macOS Sonoma.app", 4, Tier::green)};
         }},
        {"dev_caches", [](const Tiers&) -> Found {
             // Green as a source may call it, but in the Trash or the user's own folder.
             return std::vector{item("dev_caches", "/Users/u/.Trash/old.zip", 6, Tier::green),
                                item("dev_caches", "/Users/u/Projects/site", 8, Tier::green),
                                item("dev_caches", "/Users/u/.npm/_cacache", 2, Tier::green)};
         }},
        {"docker", [](const Tiers&) -> Found {
             return std::vector{ScanItem{"docker://build-cache", "docker", "Build cache", 11, Tier::green, "r"},
                                item("docker", "/red", 1, Tier::red)};
         }},
    };
    support::FakeApp app;
    Started started;
    menubar::run_quick_clean(app, OFFERS, sources, [&](shell::App&, std::vector<CleanRequest> list, bool flag) {
        started.lists.push_back(std::move(list));
        started.flags.push_back(flag);
    });
    ASSERT_EQ(started.lists.size(), 1u);
    EXPECT_EQ(started.flags, std::vector<bool>{false});
    EXPECT_EQ(started.lists[0], (std::vector<CleanRequest>{
                                    {"/Users/u/Library/Caches/b", "b", "caches", 5},
                                    {"/Users/u/Library/Caches/a", "a", "caches", 7},
                                    {"/Users/u/.npm/_cacache", "_cacache", "dev_caches", 2},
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
    menubar::run_quick_clean(app, OFFERS, sources, [&](shell::App&, std::vector<CleanRequest> list, bool flag) {
        started.lists.push_back(std::move(list));
        started.flags.push_back(flag);
    });
    ASSERT_EQ(started.lists.size(), 1u);
    EXPECT_TRUE(started.lists[0].empty());
    EXPECT_EQ(started.flags, std::vector<bool>{false});
}

// The thumbnails lie outside the home, where no tier says they rebuild: only the folder
// macOS names now, asked for whole by the source that offers it, is taken.
TEST(QuickClean, TakesTheThumbnailFolderMacOSNamesNowAndNoLookAlike) {
    support::FixtureHome home;
    support::PerUserCaches getconf(home);
    support::file_at(getconf.quicklook() + "/index.sqlite", 10);
    const std::string elsewhere = home / "Downloads/" + std::string(support::QUICKLOOK);
    auto contents = [](std::string source, std::string path) {
        ScanItem found = item(std::move(source), std::move(path), 2'000'000, Tier::green);
        found.kind = items::Kind::contents;
        return found;
    };
    const std::string thumbnails = getconf.quicklook() + "/*";
    ScanItem whole = item("sandbox_caches", getconf.quicklook(), 2'000'000, Tier::green);
    std::vector<scan::Source> sources = {
        {"sandbox_caches", [&](const Tiers&) -> Found {
             return std::vector{contents("sandbox_caches", thumbnails), contents("sandbox_caches", elsewhere + "/*"),
                                contents("sandbox_caches", getconf.cache_dir + "/com.apple.other/*"), whole};
         }},
        {"caches", [&](const Tiers&) -> Found { return std::vector{contents("caches", thumbnails)}; }},
    };
    const auto requests = menubar::green_requests(OFFERS, sources);
    EXPECT_EQ(requests, (std::vector<CleanRequest>{
                            {thumbnails, "*", "sandbox_caches", 2'000'000, items::Kind::contents},
                        }));

    // While getconf names no folder, the thumbnails are not known to rebuild.
    getconf.tool.set_stdout("");
    EXPECT_EQ(menubar::green_requests(OFFERS, sources), std::vector<CleanRequest>{});
}

TEST(QuickClean, RunsTheEightSourcesInTheirOrder) {
    std::vector<std::string_view> names;
    for (const auto& source : menubar::quick_clean_sources()) names.push_back(source.name);
    EXPECT_THAT(names, testing::ElementsAre("caches", "logs", "installers", "xcode", "dev_caches", "app_datacaches",
                                            "sandbox_caches", "docker"));
}

}  // namespace

namespace {

// The command on a fixture home, real sources and the real clean under the default
// "immediate" method: green junk is freed outright; a green installer (the user's own
// download, not something an app rebuilds) and one named in capitals (amber) stay.
TEST(QuickClean, TheCommandCleansTheGreenItemsOfTheEightSources) {
    support::FixtureHome home;
    home.file("Library/Caches/com.example.app/blob", 30'000);
    home.file("Downloads/tool.dmg", 20'000, 'd');
    home.file("Downloads/Setup.DMG", 20'000);
    home.file("Documents/keep.txt", 100);
    support::redirect_to_missing("getconf");
    support::DockerCandidates no_docker({home / "no/docker"});
    const std::uint64_t cache_bytes = support::allocated_tree(home / "Library/Caches/com.example.app");

    support::FakeApp app;
    commands::handle(commands::table(), app, "quick_clean", Json::object(), [](commands::Outcome o) {
        EXPECT_TRUE(o.has_value());
    });
    ASSERT_TRUE(app.wait_for("clean://done", 1, 60'000));

    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(home / "Library/Caches/com.example.app"));
    EXPECT_EQ(fs::file_size(home / "Downloads/tool.dmg"), 20'000u);
    EXPECT_EQ(support::names_in(home / ".Trash"), std::vector<std::string>{});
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
    EXPECT_EQ(summary["trashed_bytes"], 0u);
    EXPECT_EQ(summary["freed_bytes"], cache_bytes);
}

// The command on a fixture home whose per-user cache folder holds the thumbnails: what the
// folder holds goes, the folder and everything beside it stay.
TEST(QuickClean, TheCommandEmptiesTheThumbnailFolderAndLeavesItsSurroundings) {
    support::FixtureHome home;
    support::PerUserCaches getconf(home);
    const std::string quicklook = getconf.quicklook();
    support::file_at(quicklook + "/exclusive/thumbnails.data", 1'500'000);
    support::file_at(quicklook + "/index.sqlite", 100'000);
    const std::string beside = support::file_at(getconf.cache_dir + "/com.apple.other/keep.db", 100'000);
    const std::string above = support::file_at(home.tmp() + "/folders/zz/T9x/T/work.tmp", 1'000);
    const std::string mine = home.text("Documents/keep.txt", "mine");
    support::DockerCandidates no_docker({home / "no/docker"});
    const std::uint64_t thumbnail_bytes = support::allocated_tree(quicklook);

    support::FakeApp app;
    commands::handle(commands::table(), app, "quick_clean", Json::object(), [](commands::Outcome o) {
        EXPECT_TRUE(o.has_value());
    });
    ASSERT_TRUE(app.wait_for("clean://done", 1, 60'000));

    namespace fs = std::filesystem;
    const Json summary = app.events().back().payload;
    EXPECT_EQ(summary["skipped"], Json::array());
    EXPECT_EQ(summary["freed_bytes"], thumbnail_bytes);
    EXPECT_EQ(summary["trashed_bytes"], 0u);
    EXPECT_TRUE(fs::is_directory(quicklook));
    EXPECT_TRUE(fs::is_empty(quicklook));
    EXPECT_EQ(support::bytes_of(beside), std::string(100'000, 'q'));
    EXPECT_EQ(support::bytes_of(above), std::string(1'000, 'q'));
    EXPECT_EQ(support::bytes_of(mine), "mine");
    EXPECT_EQ(support::names_in(home / ".Trash"), std::vector<std::string>{});
}

// The items keep their names' bytes on the way to the clean: what a quick clean removes is
// gone, and the next quick clean has nothing left to offer.
TEST(QuickClean, NamesThatAreNotUtf8GoAndAreNotOfferedAgain) {
    support::FixtureHome home;
    home.file("Library/Caches/caf\xE9/blob", 30'000);
    home.allocate("Library/Application Support/App\xFF/Cache/blob", 6'000'000);
    const std::string kept = home.file("Library/Application Support/App\xFF/settings.json", 10);
    const Tiers tiers(home.home(), {}, {});
    const auto offers = clean::policy::offers(tiers, "immediate");
    const std::vector<scan::Source> sources = {{scan::caches::NAME, scan::caches::scan},
                                               {scan::app_datacaches::NAME, scan::app_datacaches::scan}};
    support::FakeApp app;
    clean::CleanSummary summary;
    menubar::run_quick_clean(app, offers, sources, [&](shell::App& job, std::vector<CleanRequest> list, bool flag) {
        EXPECT_EQ(list.size(), 2u);
        summary = clean::run(job, tiers, list, flag, "immediate");
    });
    EXPECT_EQ(summary.skipped, std::vector<clean::SkippedItem>{});
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(home / "Library/Caches/caf\xE9"));
    EXPECT_FALSE(fs::exists(home / "Library/Application Support/App\xFF/Cache"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(menubar::green_requests(clean::policy::offers(tiers, "immediate"), sources), std::vector<CleanRequest>{});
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


// What one job reported, told apart from every other job's by the id its start answered.
struct JobRecords {
    std::vector<Json> progress;
    Json done;
    std::size_t first = 0, last = 0;  // positions of its first and last event among all
};
std::map<clean::JobId, JobRecords> by_job(const support::FakeApp& app) {
    std::map<clean::JobId, JobRecords> jobs;
    auto events = app.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto& job = jobs[events[i].payload.at("job").get<clean::JobId>()];
        if (job.progress.empty() && job.done.is_null()) job.first = i;
        job.last = i;
        if (events[i].event == "clean://progress") job.progress.push_back(events[i].payload);
        if (events[i].event == "clean://done") job.done = events[i].payload;
    }
    return jobs;
}

clean::JobId started(shell::App& app, std::string_view command, const Json& args) {
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, command, args, [&](commands::Outcome o) { reply = std::move(o); });
    EXPECT_TRUE(reply && *reply && (*reply)->is_number_unsigned()) << command;
    return reply && *reply ? (*reply)->get<clean::JobId>() : 0;
}

// The main window's clean and the panel's quick clean started through their commands, the
// second while the first removes things: each start answers its own id at once, the one that waits
// keeps it, every record names its job, and each job's figures are its own.
TEST(QuickClean, OverlappingCleansOfBothWindowsEachNameTheirOwnRecords) {
    for (bool panel_first : {true, false}) {
        SCOPED_TRACE(panel_first ? "the panel's first" : "the main window's first");
        support::FixtureHome home;
        const std::string h = home.home();
        constexpr int PICKED = 60;
        std::vector<CleanRequest> picked;
        Json items = Json::array();
        for (int i = 0; i < PICKED; ++i) {
            const std::string name = "old" + std::to_string(i) + ".zip";
            home.file("Downloads/" + name, 1'000);
            picked.push_back({h + "/Downloads/" + name, name, "downloads", 7});
            items.push_back(picked.back());
        }
        home.file("Library/Caches/com.example.quick/blob", 20'000);
        home.file("Library/Logs/quick.log", 5'000);
        home.text("Documents/keep.txt", "mine");
        support::redirect_to_missing("getconf");
        support::DockerCandidates no_docker({home / "no/docker"});
        const std::uint64_t quick_bytes =
            support::allocated_tree(home / "Library/Caches/com.example.quick") + support::allocated(home / "Library/Logs/quick.log");

        support::FakeApp app;
        const Json clean_args = {{"items", items}, {"trashConfirmed", false}};
        clean::JobId window = 0, panel = 0;
        // The second starts once the first is removing things, so it waits for it.
        if (panel_first) {
            panel = started(app, "quick_clean", Json::object());
            ASSERT_TRUE(app.wait_for("clean://progress", 1, 60'000));
            window = started(app, "start_clean", clean_args);
        } else {
            window = started(app, "start_clean", clean_args);
            ASSERT_TRUE(app.wait_for("clean://progress"));
            panel = started(app, "quick_clean", Json::object());
        }
        ASSERT_NE(window, panel);
        ASSERT_TRUE(app.wait_for("clean://done", 2, 60'000));

        auto jobs = by_job(app);
        ASSERT_EQ(jobs.size(), 2u) << "every record names one of the two jobs";
        const auto& mine = jobs[window];
        const auto& quick = jobs[panel];
        // One job after the other, each closed by its own end.
        const auto& earlier = panel_first ? quick : mine;
        const auto& later = panel_first ? mine : quick;
        EXPECT_LT(earlier.last, later.first);

        ASSERT_EQ(mine.progress.size(), std::size_t{PICKED});
        for (std::size_t i = 0; i < mine.progress.size(); ++i) {
            EXPECT_EQ(mine.progress[i]["path"], picked[i].path);
            EXPECT_EQ(mine.progress[i]["verb"], "trashed");
            EXPECT_EQ(mine.progress[i]["trashed_bytes"], 7 * (i + 1));
            EXPECT_EQ(mine.progress[i]["done"], i + 1);
        }
        EXPECT_EQ(mine.done, Json({{"freed_bytes", 0}, {"trashed_bytes", 7 * PICKED}, {"skipped", Json::array()},
                                  {"job", window}}));

        std::vector<std::string> quick_paths;
        for (const auto& record : quick.progress) {
            quick_paths.push_back(record["path"]);
            EXPECT_EQ(record["verb"], "freed");
        }
        EXPECT_THAT(quick_paths, testing::UnorderedElementsAre(h + "/Library/Caches/com.example.quick",
                                                               h + "/Library/Logs/quick.log"));
        EXPECT_EQ(quick.done, Json({{"freed_bytes", quick_bytes}, {"trashed_bytes", 0}, {"skipped", Json::array()},
                                   {"job", panel}}));

        // On disk: the picks in the Trash whole, the green junk gone, the rest where it was.
        for (const auto& request : picked) {
            EXPECT_FALSE(std::filesystem::exists(request.path));
            EXPECT_EQ(support::bytes_of(h + "/.Trash/" + request.name), std::string(1'000, 'x'));
        }
        EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/com.example.quick"));
        EXPECT_FALSE(std::filesystem::exists(home / "Library/Logs/quick.log"));
        EXPECT_TRUE(std::filesystem::exists(home / "Library/Caches"));
        EXPECT_TRUE(std::filesystem::exists(home / "Library/Logs"));
        EXPECT_EQ(support::bytes_of(home / "Documents/keep.txt"), "mine");
    }
}

}  // namespace
