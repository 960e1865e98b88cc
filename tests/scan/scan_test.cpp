#include "scan/scan.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include "core/fail.h"
#include "support/fake_app.h"
#include "support/offers.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::Found;
using scan::ScanItem;
using scan::Source;

const Tiers TIERS("/Users/u", {}, {});
// A judge that refuses nothing.
const safety::locks::Offers OFFERS = support::judge_each(TIERS, [](const safety::locks::Offer&) { return std::string(); });

// Uses the path as the name too, with category stub and a fixed reason, so events can be matched
// as text.
ScanItem found(std::string path, std::uint64_t size, Tier tier) {
    return ScanItem{path, "stub", path, size, tier, "reason"};
}

// Events as "name:payload" lines, for exact comparison.
std::vector<std::string> lines(const support::FakeApp& app) {
    std::vector<std::string> out;
    for (const auto& e : app.events()) out.push_back(e.event + ":" + json::dump(e.payload));
    return out;
}

TEST(ScanJob, EmitsPairsInArrivalOrderAndTotalsLeaveOutRedItemsAndSkippedSources) {
    // Each source waits for the one before it in this order, so they finish c, a, b.
    std::latch a_may_finish(1), b_may_finish(1);
    // a waits until c's source event is out, and b waits until a's, so arrival is c, a, b whatever
    // order the threads start in. The events follow arrival, not the table.
    std::vector<Source> table = {
        {"a", [&](const Tiers&) -> Found {
             a_may_finish.wait();
             return std::vector{found("/x/amber", 10, Tier::amber), found("/x/red", 1000, Tier::red)};
         }},
        {"b", [&](const Tiers&) -> Found {
             b_may_finish.wait();
             return std::unexpected(std::string("Docker isn't running. Start Docker Desktop to include it"));
         }},
        {"c", [&](const Tiers&) -> Found { return std::vector{found("/x/green", 5, Tier::green)}; }},
    };
    support::FakeApp app;
    std::thread releaser([&] {
        app.wait_for("scan://source", 1);
        a_may_finish.count_down();
        app.wait_for("scan://source", 2);
        b_may_finish.count_down();
    });
    // The last argument supplies full_disk_access for the done event.
    scan::run_scan(app, OFFERS, table, [] { return true; });
    releaser.join();

    // a's amber 10 plus c's green 5 gives 15, and a's red 1,000 is left out. b's skip sentence
    // puts it in sources_skipped with an empty item list.
    EXPECT_THAT(lines(app),
                testing::ElementsAre(
                    R"(scan://current:"c")",
                    R"(scan://source:{"source":"c","items":[{"path":"/x/green","category":"stub","name":"/x/green","size":5,"tier":"green","reason":"reason","kind":"entry","foreign":false}],"skipped":null})",
                    R"(scan://current:"a")",
                    R"(scan://source:{"source":"a","items":[{"path":"/x/amber","category":"stub","name":"/x/amber","size":10,"tier":"amber","reason":"reason","kind":"entry","foreign":false},{"path":"/x/red","category":"stub","name":"/x/red","size":1000,"tier":"red","reason":"reason","kind":"entry","foreign":false}],"skipped":null})",
                    R"(scan://current:"b")",
                    R"(scan://source:{"source":"b","items":[],"skipped":"Docker isn't running. Start Docker Desktop to include it"})",
                    R"(scan://done:{"total_bytes":15,"sources_done":2,"sources_skipped":1,"full_disk_access":true})"));
}

// What the judge refuses reaches the front end red, with the judge's sentence, and is in no
// total; the judge is asked about every item with what the clean would be asked, and the
// sources look with the judge's rules.
TEST(ScanJob, WhatTheJudgeRefusesIsRedWithItsSentenceAndInNoTotal) {
    const Tiers rules("/Users/judged", {}, {});
    // The judge is called while the scan runs, so the record of what it was asked is kept under a
    // lock.
    std::mutex asked_lock;
    std::set<std::string> asked;
    const auto offers = support::judge_each(rules, [&](const safety::locks::Offer& offer) {
        std::lock_guard lock(asked_lock);
        asked.insert(fmt::format("{}|{}|{}|{}", offer.path, offer.category, items::kind_text(offer.kind),
                                 safety::tiers::tier_text(offer.tier)));
        return offer.path == "/x/disk" ? std::string("Refused: /x/disk holds another disk mounted at /x/disk/d") : std::string();
    });
    std::vector<Source> table = {
        {"a", [](const Tiers& tiers) -> Found {
             // Fails unless run_scan hands the sources the Tiers the judge was built with.
             if (tiers.home() != "/Users/judged") return std::unexpected(std::string("not the judge's rules"));
             return std::vector{found("/x/disk", 700, Tier::green), found("/x/kept", 5, Tier::amber)};
         }},
    };
    support::FakeApp app;
    scan::run_scan(app, offers, table, [] { return true; });

    // The refused 700 bytes reach the front end red with the judge's sentence, leaving only 5 in
    // the total. The judge was asked with each tier as the source found it, so /x/disk was asked
    // as green.
    EXPECT_THAT(lines(app),
                testing::ElementsAre(
                    R"(scan://current:"a")",
                    R"(scan://source:{"source":"a","items":[{"path":"/x/disk","category":"stub","name":"/x/disk","size":700,"tier":"red","reason":"Refused: /x/disk holds another disk mounted at /x/disk/d","kind":"entry","foreign":false},{"path":"/x/kept","category":"stub","name":"/x/kept","size":5,"tier":"amber","reason":"reason","kind":"entry","foreign":false}],"skipped":null})",
                    R"(scan://done:{"total_bytes":5,"sources_done":1,"sources_skipped":0,"full_disk_access":true})"));
    EXPECT_THAT(asked, testing::ElementsAre("/x/disk|stub|entry|green", "/x/kept|stub|entry|amber"));
}

TEST(ScanJob, EverySourceSkippedAndEmptyListsCount) {
    std::vector<Source> table;
    for (int i = 0; i < 16; ++i)
        table.push_back({"s", [](const Tiers&) -> Found { return std::unexpected(std::string("no")); }});
    support::FakeApp app;
    scan::run_scan(app, OFFERS, table, [] { return false; });
    // 16 sources × (current + source) + one done = 33 events. The false from the last argument
    // appears as full_disk_access false.
    ASSERT_EQ(app.events().size(), 33u);
    EXPECT_EQ(json::dump(app.events().back().payload),
              R"({"total_bytes":0,"sources_done":0,"sources_skipped":16,"full_disk_access":false})");

    support::FakeApp empty;
    // An empty list counts as a finished source, not a skipped one.
    scan::run_scan(empty, OFFERS, std::vector<Source>{{"e", [](const Tiers&) -> Found { return std::vector<ScanItem>{}; }}},
                   [] { return false; });
    EXPECT_EQ(json::dump(empty.events().back().payload),
              R"({"total_bytes":0,"sources_done":1,"sources_skipped":0,"full_disk_access":false})");
}

TEST(ScanJob, ASourceThreadThatDiesDoesNotHangTheScan) {
    std::vector<Source> table = {
        {"dies", [](const Tiers&) -> Found { fail::programming_error("sysbin: no absolute path registered for 'x'"); }},
        {"fine", [](const Tiers&) -> Found { return std::vector{found("/x/f", 3, Tier::green)}; }},
    };
    support::FakeApp app;
    testing::internal::CaptureStderr();
    scan::run_scan(app, OFFERS, table, [] { return true; });
    std::string printed = testing::internal::GetCapturedStderr();
    // The dying source's message goes to stderr and it sends no events. The scan still finishes,
    // counting fine alone.
    EXPECT_THAT(printed, testing::HasSubstr("sysbin: no absolute path registered for 'x'"));
    EXPECT_THAT(lines(app), testing::ElementsAre(R"(scan://current:"fine")", testing::StartsWith("scan://source:"),
                                                 R"(scan://done:{"total_bytes":3,"sources_done":1,"sources_skipped":0,"full_disk_access":true})"));
}

TEST(ScanJob, TwoOverlappingScansEachEmitTheirOwnSequence) {
    std::vector<Source> table;
    for (int i = 0; i < 16; ++i)
        table.push_back({"s", [i](const Tiers&) -> Found { return std::vector{found("/x/" + std::to_string(i), 1, Tier::green)}; }});
    support::FakeApp app;
    // Both scans share one app: 2 × (16 × 2 + 1) = 66 events, and each done reports 16 bytes from
    // its own sources only.
    std::thread first([&] { scan::run_scan(app, OFFERS, table, [] { return true; }); });
    std::thread second([&] { scan::run_scan(app, OFFERS, table, [] { return true; }); });
    first.join();
    second.join();
    auto events = app.events();
    EXPECT_EQ(events.size(), 66u);
    int done = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].event == "scan://done") {
            ++done;
            EXPECT_EQ(events[i].payload["total_bytes"], 16);
        }
    }
    EXPECT_EQ(done, 2);
}

// Two sources may report one folder, or one folder and a folder inside it (~/.cache/torch
// and ~/.cache/torch/hub): those bytes are on the disk once.
TEST(ScanJob, TheTotalCountsAnItemInsideAnotherOnce) {
    struct Case {
        const char* what;
        std::vector<ScanItem> a, b;
        std::uint64_t total;
    };
    const Case cases[] = {
        {"nested, inner first", {found("/h/.cache/torch/hub", 30, Tier::amber)}, {found("/h/.cache/torch", 100, Tier::amber)}, 100},
        {"the same folder twice, spelt apart", {found("/h/.cache/whisper", 40, Tier::amber)}, {found("/h//.cache/whisper/", 40, Tier::green)}, 40},
        {"a name that only begins the same", {found("/h/.cache/torch", 100, Tier::amber)}, {found("/h/.cache/torchvision", 7, Tier::green)}, 107},
        {"a folder's contents inside it", {found("/h/Caches/*", 5, Tier::green)}, {found("/h/Caches", 9, Tier::green)}, 9},
        {"inside a red item, still counted", {found("/h/Mail", 1000, Tier::red)}, {found("/h/Mail/cache", 3, Tier::green)}, 3},
        {"pseudo-paths by their whole text", {found("appcache://Slack", 8, Tier::green), found("appcache://Slack", 8, Tier::green)},
         {found("appcache://Slackware", 2, Tier::green)}, 10},
        {"deep nesting under one outer item", {found("/h/a/b/c", 1, Tier::green), found("/h/a/b", 2, Tier::green)},
         {found("/h/a", 4, Tier::green), found("/h/b", 8, Tier::green)}, 12},
    };
    for (const auto& c : cases) {
        std::vector<Source> table = {
            {"a", [&](const Tiers&) -> Found { return c.a; }},
            {"b", [&](const Tiers&) -> Found { return c.b; }},
        };
        support::FakeApp app;
        scan::run_scan(app, OFFERS, table, [] { return true; });
        EXPECT_EQ(app.events().back().payload["total_bytes"], c.total) << c.what;
        // The items themselves still reach the front end as each source found them.
        std::size_t listed = 0;
        for (const auto& e : app.events())
            if (e.event == "scan://source") listed += e.payload["items"].size();
        EXPECT_EQ(listed, c.a.size() + c.b.size()) << c.what;
    }
}

TEST(ScanItem, KeepsThePathsBytesNamesTheLastComponentAsTextAndTiersTheRawBytes) {
    Tiers tiers("/Users/u", {}, {});
    // The root has no last component, so its name is the whole path.
    auto root = scan::item(tiers, "/", "caches", 0, "r");
    EXPECT_EQ(root.name, "/");
    auto bad = scan::item(tiers, "/Users/u/Library/Caches/b\xFFz", "caches", 7, "r");
    EXPECT_EQ(bad.path, "/Users/u/Library/Caches/b\xFFz");
    // The path keeps its raw bytes, and only its JSON form percent-escapes the byte that isn't
    // UTF-8. The name replaces that byte with U+FFFD.
    EXPECT_EQ(Json(bad).at("path"), "/Users/u/Library/Caches/b%FFz");
    EXPECT_EQ(bad.name, "b\xEF\xBF\xBDz");
    // The tier is judged on the raw path, which lies in the home's Library/Caches, so it is green
    // here.
    EXPECT_EQ(bad.tier, Tier::green);
    EXPECT_EQ(bad.size, 7u);
}

}  // namespace
