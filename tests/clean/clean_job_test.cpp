// The clean job end to end on a fixture home, and the refusals that keep the user's data.
#include "clean/clean.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>

#include "clean/log.h"
#include "clean/policy.h"
#include "clean/trasher.h"
#include "commands/dispatch.h"
#include "scan/caches.h"
#include "scan/installers.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_osascript.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;
using support::bytes_of;
using support::present;
using testing::ElementsAre;

// The move to the Trash as the uninstaller judges it, in a job of these rules.
clean::trasher::Trashed do_trash(const Tiers& tiers, const std::string& path) {
    // The policy judges the path first and its error comes back unchanged; move_to_trash only ever
    // receives the value the policy cleared, not the raw path.
    const clean::Ground ground(tiers);
    auto cleared = clean::policy::uninstall_entry(ground, path);
    if (!cleared) return std::unexpected(cleared.error());
    return clean::trasher::move_to_trash(ground, *cleared);
}

// History lines without their time stamps.
std::vector<std::string> history() {
    // Each line is op|name|path|bytes|detail, leaving out the clock so whole lines can be compared
    // exactly.
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history())
        out.push_back(fmt::format("{}|{}|{}|{}|{}", e.op, e.name, e.path, e.bytes, e.detail));
    return out;
}

// Keeps the payloads of one event name in the order FakeApp recorded them.
std::vector<Json> payloads(const support::FakeApp& app, std::string_view event) {
    std::vector<Json> out;
    for (const auto& e : app.events())
        if (e.event == event) out.push_back(e.payload);
    return out;
}

TEST(CleanJob, OneCleanEndToEnd) {
    support::FixtureHome home;
    const std::string h = home.home();
    // Saved settings choose the "immediate" method and list Projects/keep, which the job later
    // refuses as protected.
    settings::save(settings::Settings{"immediate", 0, {h + "/Projects/keep"}, true, {}});
    home.file("Library/Caches/com.example.app/blob", 40'000, 'g');
    home.file("Library/Caches/com.example.app/deeper/more", 5'000, 'g');
    home.text("Downloads/old.zip", "amber bytes");
    home.text("Documents/report.pdf", "red bytes");
    home.text("Projects/keep/notes.txt", "whitelisted bytes");
    home.text(".Trash/old folder/inside.txt", "trash bytes");
    home.text("Downloads/scratch.bin", "hand-picked bytes");

    // Each request is path, name, category and size, one per outcome: a cache freed outright, a
    // download moved to the Trash, a document in Documents, the listed folder, a Trash item, and a
    // file hand-picked for deletion. The sizes are the caller's figures; the totals below add
    // these, not what is on disk.
    const std::vector<CleanRequest> requests = {
        {h + "/Library/Caches/com.example.app", "com.example.app", "caches", 45'000},
        {h + "/Downloads/old.zip", "old.zip", "downloads", 11},
        {h + "/Documents/report.pdf", "report.pdf", "large_files", 9},
        {h + "/Projects/keep", "keep", "manual", 17},
        {h + "/.Trash/old folder", "old folder", "trash", 11},
        {h + "/Downloads/scratch.bin", "scratch.bin", "manual_delete", 17},
    };
    support::FakeApp app;
    // false means the Trash is not confirmed, so the Trash item and the hand-picked deletion must
    // both be skipped.
    const clean::JobId job = clean::start_clean(app, requests, false);
    ASSERT_TRUE(app.wait_for("clean://done"));

    // Gone, moved, and kept byte for byte.
    EXPECT_FALSE(present(h + "/Library/Caches/com.example.app"));
    // Only the named cache folder goes; its parent Library/Caches stays.
    EXPECT_TRUE(present(h + "/Library/Caches"));
    EXPECT_FALSE(present(h + "/Downloads/old.zip"));
    EXPECT_EQ(bytes_of(h + "/.Trash/old.zip"), "amber bytes");
    EXPECT_EQ(bytes_of(h + "/Documents/report.pdf"), "red bytes");
    EXPECT_EQ(bytes_of(h + "/Projects/keep/notes.txt"), "whitelisted bytes");
    EXPECT_EQ(bytes_of(h + "/.Trash/old folder/inside.txt"), "trash bytes");
    EXPECT_EQ(bytes_of(h + "/Downloads/scratch.bin"), "hand-picked bytes");
    // The Trash holds just the folder that was already there and the moved zip.
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("old folder", "old.zip"));

    const std::string protected_reason = "Protected. Quvel never touches this";
    const std::string keep_reason = "Refused: " + h + "/Projects/keep is protected";
    const std::string trash_reason = "Refused: emptying the Trash requires explicit confirmation";
    const std::string manual_reason = "Refused: deleting without the Trash requires explicit confirmation";
    // Every request, skipped or not, gets exactly one progress record, in request order.
    auto progress = payloads(app, "clean://progress");
    ASSERT_EQ(progress.size(), requests.size());
    const std::vector<std::pair<std::string, std::string>> verbs = {
        {"freed", ""},   {"trashed", ""},         {"skipped", protected_reason},
        {"skipped", keep_reason}, {"skipped", trash_reason}, {"skipped", manual_reason}};
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i]["done"], i + 1);
        EXPECT_EQ(progress[i]["total"], requests.size());
        EXPECT_EQ(progress[i]["path"], requests[i].path);
        EXPECT_EQ(progress[i]["verb"], verbs[i].first) << i;
        EXPECT_EQ(progress[i]["detail"], verbs[i].second) << i;
    }
    // Exact key order of one progress record; freed_bytes and trashed_bytes are running totals, so
    // the second record already carries the cache's 45000.
    EXPECT_EQ(json::dump(progress[1]),
              fmt::format(R"({{"path":"{}/Downloads/old.zip","name":"old.zip","size":11,"verb":"trashed","detail":"",)"
                          R"("freed_bytes":45000,"trashed_bytes":11,"done":2,"total":6,"job":{},"went":0}})",
                          h, job));
    auto done = payloads(app, "clean://done");
    ASSERT_EQ(done.size(), 1u);
    // The final totals equal those of the last progress record.
    EXPECT_EQ(done[0]["freed_bytes"], progress.back()["freed_bytes"]);
    EXPECT_EQ(done[0]["trashed_bytes"], progress.back()["trashed_bytes"]);
    // Skipped items are listed in request order, each with its reason and claimed size.
    EXPECT_EQ(json::dump(done[0]),
              fmt::format(R"({{"freed_bytes":45000,"trashed_bytes":11,"skipped":[)"
                          R"({{"name":"report.pdf","path":"{0}/Documents/report.pdf","reason":"{1}","size":9,"went":0}},)"
                          R"({{"name":"keep","path":"{0}/Projects/keep","reason":"{2}","size":17,"went":0}},)"
                          R"({{"name":"old folder","path":"{0}/.Trash/old folder","reason":"{3}","size":11,"went":0}},)"
                          R"({{"name":"scratch.bin","path":"{0}/Downloads/scratch.bin","reason":"{4}","size":17,"went":0}}],"job":{5}}})",
                          h, protected_reason, keep_reason, trash_reason, manual_reason, job));

    // One history line per request, then a DONE line whose bytes are freed plus trashed, 45000 +
    // 11 = 45011; the four skipped items add nothing.
    EXPECT_THAT(history(), ElementsAre("FREE|com.example.app|" + h + "/Library/Caches/com.example.app|45000|",
                                       "TRASH|old.zip|" + h + "/Downloads/old.zip|11|",
                                       "SKIP|report.pdf|" + h + "/Documents/report.pdf|9|" + protected_reason,
                                       "SKIP|keep|" + h + "/Projects/keep|17|" + keep_reason,
                                       "SKIP|old folder|" + h + "/.Trash/old folder|11|" + trash_reason,
                                       "SKIP|scratch.bin|" + h + "/Downloads/scratch.bin|17|" + manual_reason,
                                       "DONE|||45011|45000 freed · 11 to Trash · 4 skipped"));
    // Stamps must be real epoch milliseconds, not zero or a count from the start of the run.
    for (const auto& entry : clean::log::read_history()) EXPECT_GT(entry.ts_ms, 1'600'000'000'000u);

    // Confirmed, the Trash item and the hand-picked file go for good.
    support::FakeApp second;
    // Sending just the two items that need confirmation, now confirmed: both go for good, freed 11
    // + 17 = 28 and nothing to the Trash.
    const clean::JobId next = clean::start_clean(second, {requests[4], requests[5]}, true);
    // Job ids grow from one job to the next.
    EXPECT_GT(next, job);
    ASSERT_TRUE(second.wait_for("clean://done"));
    EXPECT_FALSE(present(h + "/.Trash/old folder"));
    EXPECT_FALSE(present(h + "/Downloads/scratch.bin"));
    // The zip moved by the first job is untouched by the second.
    EXPECT_EQ(bytes_of(h + "/.Trash/old.zip"), "amber bytes");
    EXPECT_EQ(json::dump(payloads(second, "clean://done")[0]),
              fmt::format(R"({{"freed_bytes":28,"trashed_bytes":0,"skipped":[],"job":{}}})", next));
    EXPECT_EQ(history().back(), "DONE|||28|28 freed · 0 to Trash · 0 skipped");
}

TEST(CleanJob, EmptyListStillEndsWithASummary) {
    support::FixtureHome home;
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    // commands::handle looks the command up by name in the table and hands its Outcome to the
    // callback; an Outcome holding a value means the command was accepted.
    commands::handle(commands::table(), app, "start_clean", {{"items", Json::array()}, {"trashConfirmed", false}},
                     [&](commands::Outcome o) { reply = o; });
    ASSERT_TRUE(reply && reply->has_value());
    ASSERT_TRUE((*reply)->is_number_unsigned());  // the job's id
    ASSERT_TRUE(app.wait_for("clean://done"));
    EXPECT_TRUE(payloads(app, "clean://progress").empty());
    EXPECT_EQ(json::dump(payloads(app, "clean://done")[0]),
              fmt::format(R"({{"freed_bytes":0,"trashed_bytes":0,"skipped":[],"job":{}}})", (*reply)->get<clean::JobId>()));
    EXPECT_THAT(history(), ElementsAre("DONE|||0|0 freed · 0 to Trash · 0 skipped"));

    // Without its flag the command never starts a job.
    support::FakeApp other;
    std::optional<commands::Outcome> rejected;
    // Without trashConfirmed the reply holds an error and no event is sent at all.
    commands::handle(commands::table(), other, "start_clean", {{"items", Json::array()}},
                     [&](commands::Outcome o) { rejected = o; });
    ASSERT_TRUE(rejected && !rejected->has_value());
    EXPECT_TRUE(other.events().empty());
}

// The events of every job as runs: the progress records up to and including each end.
struct Run {
    std::vector<Json> progress;
    Json done;
};
// Starts with one open run; each done event closes the current run and opens a new one, and the
// last, still-open run is dropped. Records after the final done are therefore lost, and no events
// at all give an empty result.
std::vector<Run> runs_of(const support::FakeApp& app) {
    std::vector<Run> runs(1);
    for (const auto& e : app.events()) {
        if (e.event == "clean://progress") runs.back().progress.push_back(e.payload);
        if (e.event == "clean://done") {
            runs.back().done = e.payload;
            runs.emplace_back();
        }
    }
    runs.pop_back();
    return runs;
}

// Two cleans started at the same moment (the main window's and another window's) run one
// after the other: each run of records is complete, in order, and closed by its own end.
TEST(CleanJob, TwoCleansAtOnceRunOneAfterTheOther) {
    support::FixtureHome home;
    const std::string h = home.home();
    // 150 items per job make long runs, so any interleaving of the two jobs would break the order
    // checks below.
    constexpr int N = 150;
    std::vector<CleanRequest> freed, trashed;
    for (int i = 0; i < N; ++i) {
        const std::string cache = fmt::format("Library/Caches/com.a{}", i);
        const std::string archive = fmt::format("Downloads/b{}.zip", i);
        home.file(cache + "/blob", 3'000);
        home.file(archive, 2'000);
        freed.push_back({h + "/" + cache, fmt::format("com.a{}", i), "caches", 3});
        trashed.push_back({h + "/" + archive, fmt::format("b{}.zip", i), "downloads", 2});
    }
    home.text("Library/Caches/keep.txt", "not asked for");

    support::FakeApp app;
    // The latch releases both threads at the same moment, so the two start_clean calls race.
    std::latch go(1);
    std::thread first([&] { go.wait(); clean::start_clean(app, freed, false); });
    std::thread second([&] { go.wait(); clean::start_clean(app, trashed, false); });
    go.count_down();
    first.join();
    second.join();
    ASSERT_TRUE(app.wait_for("clean://done", 2, 60'000));

    auto runs = runs_of(app);
    ASSERT_EQ(runs.size(), 2u);
    std::set<std::string> verbs;
    for (const auto& run : runs) {
        // Each run holds exactly its own N records; a record from the other job would change the
        // count or break the order.
        ASSERT_EQ(run.progress.size(), std::size_t{N});
        // Which job ran first is not fixed, so the first record's verb picks the request list this
        // run is checked against.
        const std::string verb = run.progress.front()["verb"];
        const auto& sent = verb == "freed" ? freed : trashed;
        verbs.insert(verb);
        for (std::size_t i = 0; i < run.progress.size(); ++i) {
            EXPECT_EQ(run.progress[i]["path"], sent[i].path);
            EXPECT_EQ(run.progress[i]["verb"], verb);
            EXPECT_EQ(run.progress[i]["done"], i + 1);
            EXPECT_EQ(run.progress[i]["total"], N);
        }
        EXPECT_EQ(run.done["freed_bytes"], run.progress.back()["freed_bytes"]);
        EXPECT_EQ(run.done["trashed_bytes"], run.progress.back()["trashed_bytes"]);
        EXPECT_EQ(run.done["skipped"], Json::array());
    }
    EXPECT_EQ(verbs, (std::set<std::string>{"freed", "trashed"}));

    // The history in the same two blocks, each closed by its own DONE line.
    auto lines = history();
    // Two blocks of N request lines plus one DONE line each: 2 × 151 = 302.
    ASSERT_EQ(lines.size(), std::size_t{2 * (N + 1)});
    for (std::size_t block = 0; block < 2; ++block) {
        // The op of each block is read from the block's first line, since either job may have
        // logged first.
        const std::string op = lines[block * (N + 1)].substr(0, lines[block * (N + 1)].find('|'));
        for (std::size_t i = 0; i < N; ++i) EXPECT_THAT(lines[block * (N + 1) + i], testing::StartsWith(op + "|"));
        // The sums of the claimed sizes: 3 × 150 = 450 freed for the caches, 2 × 150 = 300 to the
        // Trash for the archives.
        const int bytes = op == "FREE" ? 3 * N : 2 * N;
        EXPECT_EQ(lines[block * (N + 1) + N],
                  op == "FREE" ? fmt::format("DONE|||{0}|{0} freed · 0 to Trash · 0 skipped", bytes)
                               : fmt::format("DONE|||{0}|0 freed · {0} to Trash · 0 skipped", bytes));
    }

    // Gone, moved, and what nobody asked for still there.
    for (int i = 0; i < N; ++i) {
        EXPECT_FALSE(present(fmt::format("{}/Library/Caches/com.a{}", h, i)));
        EXPECT_FALSE(present(fmt::format("{}/Downloads/b{}.zip", h, i)));
        // home.file fills with 'x' unless told otherwise, so each moved archive must still hold
        // 2'000 of them.
        EXPECT_EQ(bytes_of(fmt::format("{}/.Trash/b{}.zip", h, i)), std::string(2'000, 'x'));
    }
    EXPECT_EQ(bytes_of(h + "/Library/Caches/keep.txt"), "not asked for");
}

TEST(CleanJob, GreenGoesToTheTrashUnderTheTrashMethodAndTotalsCountRequestSizes) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.file("Library/Caches/a/blob", 10'000);
    home.file("Library/Logs/b.log", 10'000);
    const Tiers tiers(h, {}, {});
    support::FakeApp app;
    // Under the "trash" method the cache and the log both go to the Trash; the totals add the
    // claimed sizes, 7 + 5 = 12, not the 20'000 bytes on disk.
    auto summary = clean::run(app, tiers,
                              {{h + "/Library/Caches/a", "a", "caches", 7}, {h + "/Library/Logs/b.log", "b", "logs", 5}},
                              false, "trash");
    EXPECT_EQ(summary.trashed_bytes, 12u);
    EXPECT_EQ(summary.freed_bytes, 0u);
    EXPECT_EQ(bytes_of(h + "/.Trash/b.log"), std::string(10'000, 'x'));
    // A folder moves whole, its contents inside it.
    EXPECT_TRUE(present(h + "/.Trash/a/blob"));
}

// A review clean of what the sources found, under "immediate": the cache is freed outright,
// the installer (green and preselected, but the user's own download) goes to the Trash.
TEST(CleanJob, InstallersGoToTheTrashEvenWhenCleaningImmediately) {
    support::FixtureHome home;
    const std::string h = home.home();
    settings::save(settings::Settings{"immediate", 0, {}, true, {}});
    home.file("Downloads/Setup.pkg", 30'000, 'i');
    home.file("Library/Caches/com.example/blob", 20'000, 'c');
    home.text("Downloads/notes.txt", "kept");
    const Tiers tiers(h, {}, {});
    std::vector<CleanRequest> requests;
    // The installer scanner runs first, so requests[0] is the installer and requests[1] the cache.
    for (auto* source : {scan::installers::scan, scan::caches::scan}) {
        const auto found = source(tiers);
        ASSERT_TRUE(found.has_value());
        for (const auto& item : *found) {
            // Items outside the fixture home are dropped.
            if (!item.path.starts_with(h + "/")) continue;  // the machine's own /Applications
            EXPECT_EQ(item.tier, safety::tiers::Tier::green) << item.path;
            requests.push_back({item.path, item.name, item.category, item.size});
        }
    }
    // Only Setup.pkg and the cache folder are found; notes.txt in Downloads is not.
    ASSERT_EQ(requests.size(), 2u);
    const std::uint64_t installer = requests[0].size, cache = requests[1].size;

    support::FakeApp app;
    const clean::JobId job = clean::start_clean(app, requests, false);
    ASSERT_TRUE(app.wait_for("clean://done"));
    EXPECT_FALSE(present(h + "/Downloads/Setup.pkg"));
    EXPECT_EQ(bytes_of(h + "/.Trash/Setup.pkg"), std::string(30'000, 'i'));
    EXPECT_FALSE(present(h + "/Library/Caches/com.example"));
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("Setup.pkg"));
    EXPECT_EQ(bytes_of(h + "/Downloads/notes.txt"), "kept");
    EXPECT_TRUE(present(h + "/Library/Caches"));

    auto progress = payloads(app, "clean://progress");
    ASSERT_EQ(progress.size(), 2u);
    // Under "immediate" the installer is still moved to the Trash, while the cache is freed.
    EXPECT_EQ(progress[0]["verb"], "trashed");
    EXPECT_EQ(progress[1]["verb"], "freed");
    EXPECT_EQ(json::dump(payloads(app, "clean://done")[0]),
              fmt::format(R"({{"freed_bytes":{},"trashed_bytes":{},"skipped":[],"job":{}}})", cache, installer, job));
    EXPECT_THAT(history(), ElementsAre(fmt::format("TRASH|Setup.pkg|{}/Downloads/Setup.pkg|{}|", h, installer),
                                       fmt::format("FREE|com.example|{}/Library/Caches/com.example|{}|", h, cache),
                                       fmt::format("DONE|||{0}|{1} freed · {2} to Trash · 0 skipped",
                                                   cache + installer, cache, installer)));
}

TEST(CleanJob, AHomeReachedThroughALinkIsJudgedWhereItReallyIs) {
    support::FixtureHome home;
    const std::string linked = home.root() + "/linked-home";
    // The home is reached through a directory symlink, and Tiers is given that linked path.
    std::filesystem::create_directory_symlink(home.home(), linked);
    home.file("Library/Caches/com.example/blob", 4'000);
    home.text("Documents/letter", "letter");
    home.text("Downloads/old.zip", "old");
    const Tiers tiers(linked, {}, {});
    support::FakeApp app;
    auto summary = clean::run(app, tiers,
                              {{linked + "/Library/Caches/com.example", "com.example", "caches", 4},
                               {linked + "/Documents/letter", "letter", "large_files", 6},
                               {linked + "/Downloads/old.zip", "old.zip", "downloads", 3}},
                              false, "immediate");
    // The cache is freed (4) and the download trashed (3), while the letter is skipped as
    // protected: going through the link does not hide that it lies in the real Documents.
    EXPECT_EQ(summary.freed_bytes, 4u);
    EXPECT_EQ(summary.trashed_bytes, 3u);
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].reason, "Protected. Quvel never touches this");
    // The results are checked at the real paths, not through the link.
    EXPECT_FALSE(present(home / "Library/Caches/com.example"));
    EXPECT_EQ(bytes_of(home / "Documents/letter"), "letter");
    EXPECT_EQ(bytes_of(home / ".Trash/old.zip"), "old");
}

// Every refusal leaves the target, and anything it leads to, as it was.
TEST(CleanJob, RemovalSafety) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string keep = h + "/Projects/keep";
    const Tiers tiers(h, {keep}, {});
    home.text("Projects/keep/notes.txt", "kept");
    home.text("Documents/letter.txt", "letter");
    home.text("Pictures/photo.jpg", "photo");
    home.text("Downloads/a", "a");
    home.symlink("Downloads/docs-link", h + "/Documents");
    home.symlink("Downloads/keep-link", keep);

    // Reason templates with {} for the case's path, filled through fmt::runtime because they are
    // only known at run time.
    const std::string is_protected = "Refused: {} is protected";
    const std::string macos = "Refused: {} is part of macOS and can't be removed";
    struct Case {
        std::string path, reason;
    };
    // Links into Documents are refused as protected, with or without a trailing slash; a file
    // reached through a link to the listed folder, and a path climbing out with .., get the macOS
    // wording; a NUL byte and a relative path get fixed texts; the home, its main folders, the
    // listed folder and / are all protected.
    const Case cases[] = {
        {h + "/Downloads/docs-link", is_protected},
        {h + "/Downloads/docs-link/", is_protected},
        {h + "/Downloads/keep-link/notes.txt", macos},
        {h + "/Downloads/a" + std::string(1, '\0') + "b", "Refused: a path may not contain a NUL byte"},
        {"Downloads/a", "Refused: only absolute paths"},
        {h, is_protected},
        {h + "/", is_protected},
        {h + "/Library", is_protected},
        {h + "/Documents", is_protected},
        {h + "/Pictures", is_protected},
        {h + "/Projects", is_protected},
        {keep, is_protected},
        {"/", is_protected},
        {h + "/Downloads/../Documents", macos},
    };
    const auto before = support::names_in(h + "/Downloads");
    // Both hand-picked categories, confirmed and under "immediate", must give exactly one skip per
    // case with the expected text.
    for (const char* category : {"manual_delete", "manual"}) {
        for (const auto& c : cases) {
            support::FakeApp app;
            auto summary = clean::run(app, tiers, {{c.path, "x", category, 1}}, true, "immediate");
            ASSERT_EQ(summary.skipped.size(), 1u) << category << " " << c.path;
            EXPECT_EQ(summary.skipped[0].reason, fmt::format(fmt::runtime(c.reason), c.path)) << category << " " << c.path;
        }
    }
    // The links in Downloads stay as well, and nothing reaches the Trash.
    EXPECT_EQ(support::names_in(h + "/Downloads"), before);
    EXPECT_EQ(bytes_of(h + "/Documents/letter.txt"), "letter");
    EXPECT_EQ(bytes_of(h + "/Pictures/photo.jpg"), "photo");
    EXPECT_EQ(bytes_of(keep + "/notes.txt"), "kept");
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());

    // Hand-picked files inside a protected folder stay the user's to remove.
    home.text("Documents/old-draft.txt", "draft");
    support::FakeApp app;
    // Inside Documents, hand-picked files are allowed: "manual" moves letter.txt to the Trash (6)
    // and "manual_delete" frees old-draft.txt (5).
    auto summary = clean::run(app, tiers,
                              {{h + "/Documents/letter.txt", "letter.txt", "manual", 6},
                               {h + "/Documents/old-draft.txt", "old-draft.txt", "manual_delete", 5}},
                              true, "immediate");
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.trashed_bytes, 6u);
    EXPECT_EQ(summary.freed_bytes, 5u);
    EXPECT_EQ(bytes_of(h + "/.Trash/letter.txt"), "letter");
    EXPECT_FALSE(present(h + "/Documents/old-draft.txt"));
    EXPECT_FALSE(present(h + "/Documents/letter.txt"));
}

TEST(CleanJob, ALinkedTrashIsNeverEmptiedNorFilled) {
    support::FixtureHome home;
    const std::string h = home.home();
    // The real .Trash is replaced by a symlink to Elsewhere.
    std::filesystem::remove(h + "/.Trash");
    home.text("Elsewhere/item", "elsewhere");
    home.symlink(".Trash", h + "/Elsewhere");
    home.text("Downloads/old.zip", "old");
    const Tiers tiers(h, {}, {});
    support::FakeApp app;
    auto summary = clean::run(app, tiers,
                              {{h + "/.Trash/item", "item", "trash", 1}, {h + "/Downloads/old.zip", "old.zip", "manual", 1}},
                              true, "immediate");
    // Both requests are skipped: the Trash item with a fixed text, and the move to the Trash
    // because it would land in the link; only a fragment of the second reason is checked.
    ASSERT_EQ(summary.skipped.size(), 2u);
    EXPECT_EQ(summary.skipped[0].reason, "Refused: the Trash is not a real folder on this Mac");
    EXPECT_THAT(summary.skipped[1].reason, testing::HasSubstr("the Trash is not a real folder"));
    EXPECT_EQ(bytes_of(h + "/Elsewhere/item"), "elsewhere");
    // Elsewhere gains nothing and loses nothing.
    EXPECT_THAT(support::names_in(h + "/Elsewhere"), ElementsAre("item"));
    EXPECT_EQ(bytes_of(h + "/Downloads/old.zip"), "old");
}

TEST(CleanJob, MovesToTheTrashKeepEveryNameExactly) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    // Names with a quote, a backslash, a newline, shell substitutions and a leading-dash phrase;
    // each must arrive under its exact name, and no command may run, which the missing pwned file
    // confirms.
    const std::vector<std::string> names = {"quote\"d", "back\\slash", "new\nline", "$(touch pwned)", "`touch pwned`",
                                            "it's -e end run"};
    for (const auto& name : names) home.text("Downloads/" + name, name);
    home.text("Downloads/dup.txt", "first");
    home.text("Movies/dup.txt", "second");
    for (const auto& name : names) EXPECT_TRUE(do_trash(tiers, h + "/Downloads/" + name)) << name;
    EXPECT_TRUE(do_trash(tiers, h + "/Downloads/dup.txt"));
    EXPECT_TRUE(do_trash(tiers, h + "/Movies/dup.txt"));
    for (const auto& name : names) EXPECT_EQ(bytes_of(h + "/.Trash/" + name), name) << name;
    EXPECT_EQ(bytes_of(h + "/.Trash/dup.txt"), "first");
    // A second dup.txt lands as "dup 2.txt" instead of replacing the first.
    EXPECT_EQ(bytes_of(h + "/.Trash/dup 2.txt"), "second");
    EXPECT_TRUE(support::names_in(h + "/Downloads").empty());
    EXPECT_FALSE(present(h + "/pwned"));
    // The six odd names plus the two dup files: 8 entries.
    EXPECT_EQ(support::names_in(h + "/.Trash").size(), names.size() + 2);
    // A path already in the Trash is refused rather than moved onto itself.
    EXPECT_EQ(do_trash(tiers, h + "/.Trash/dup.txt").error(),
              "Refused: " + h + "/.Trash/dup.txt is already in the Trash");
}

// The Trash screen tells what Quvel moved by the name it has in the Trash, which is not the
// name it had when the Trash already held one; what went for good says so.
TEST(CleanJob, HistoryNamesWhereEachMoveLandedAndWhatWentForGood) {
    support::FixtureHome home;
    const std::string h = home.home();
    settings::save(settings::Settings{"immediate", 0, {}, true, {}});
    // The Trash already holds a dup.txt, so the incoming one has to take another name.
    home.text(".Trash/dup.txt", "already there");
    home.text(".Trash/old", "old");
    home.text("Downloads/dup.txt", "mine");
    home.text("Movies/clip.mov", "clip");
    home.text("Downloads/scratch.bin", "scratch");
    home.file("Library/Caches/com.example.app/blob", 4'000, 'g');

    // In the "finder-fail" mode the Finder route fails and the fallback move runs.
    support::FixtureOsascript finder("finder-fail");
    support::FakeApp first;
    // Confirmed job: dup.txt goes to the Trash, the Trash's old and scratch.bin go for good, and
    // the cache is freed.
    clean::start_clean(first,
                       {{h + "/Downloads/dup.txt", "dup.txt", "manual", 4},
                        {h + "/.Trash/old", "old", "trash", 3},
                        {h + "/Downloads/scratch.bin", "scratch.bin", "manual_delete", 7},
                        {h + "/Library/Caches/com.example.app", "com.example.app", "caches", 4'000}},
                       true);
    ASSERT_TRUE(first.wait_for("clean://done"));
    // Finder picks a name of its own: the item is found in the Trash by what it is.
    finder.set_mode("finder-move");
    support::FakeApp second;
    clean::start_clean(second, {{h + "/Movies/clip.mov", "clip.mov", "manual", 4}}, false);
    ASSERT_TRUE(second.wait_for("clean://done"));

    EXPECT_EQ(bytes_of(h + "/.Trash/dup.txt"), "already there");
    EXPECT_EQ(bytes_of(h + "/.Trash/dup 2.txt"), "mine");
    EXPECT_EQ(bytes_of(h + "/.Trash/clip.mov moved"), "clip");
    EXPECT_FALSE(present(h + "/.Trash/old"));
    EXPECT_FALSE(present(h + "/Downloads/scratch.bin"));
    EXPECT_TRUE(present(h + "/Library/Caches"));
    std::vector<std::string> lines;
    // Each line is op|name|detail|trash_name.
    for (const auto& e : clean::log::read_history()) lines.push_back(fmt::format("{}|{}|{}|{}", e.op, e.name, e.detail, e.trash_name));
    // trash_name is filled only on TRASH lines, with the name the item bears in the Trash;
    // "deleted permanently" marks the two confirmed deletions but not the cache; the first DONE
    // line counts 3 + 7 + 4000 = 4010 freed and 4 to the Trash.
    EXPECT_THAT(lines, ElementsAre("TRASH|dup.txt||dup 2.txt", "FREE|old|deleted permanently|",
                                   "FREE|scratch.bin|deleted permanently|", "FREE|com.example.app||",
                                   "DONE||4010 freed · 4 to Trash · 0 skipped|", "TRASH|clip.mov||clip.mov moved",
                                   "DONE||0 freed · 4 to Trash · 0 skipped|"));
}

TEST(CleanJob, FinderIsGivenThePathAsAnArgumentAndCheckedOn) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.text("Downloads/a \"b\"", "ab");
    home.text("Downloads/c", "c");
    home.text("Music/song", "song");
    home.symlink("Downloads/link", h + "/Music");
    home.folder("Real");
    home.text("Real/in-real", "r");
    home.symlink("Via", h + "/Real");

    // Finder says it moved the item but left it: the file manager's move takes over.
    support::FixtureOsascript finder("approve");
    EXPECT_TRUE(do_trash(tiers, h + "/Downloads/a \"b\""));
    // The path travels as an argument read through argv, never inside the script text, so quotes
    // in the name cannot change the script.
    EXPECT_EQ(finder.calls(),
              (support::FixtureTool::Calls{{"-e", "on run argv", "-e", "set itemToTrash to POSIX file (item 1 of argv)", "-e",
                                            "tell application \"Finder\" to delete itemToTrash", "-e", "end run",
                                            h + "/Downloads/a \"b\""}}));
    EXPECT_EQ(bytes_of(h + "/.Trash/a \"b\""), "ab");

    // Finder refuses: the same fallback.
    finder.set_mode("finder-fail");
    EXPECT_TRUE(do_trash(tiers, h + "/Downloads/c"));
    EXPECT_EQ(bytes_of(h + "/.Trash/c"), "c");

    // A link goes as the link; a linked parent is resolved first.
    EXPECT_TRUE(do_trash(tiers, h + "/Downloads/link"));
    EXPECT_TRUE(do_trash(tiers, h + "/Via/in-real"));
    // Via is resolved to Real before Finder is called, so Finder sees the real path.
    EXPECT_EQ(finder.calls().back().back(), h + "/Real/in-real");
    // The link itself lands in the Trash, still pointing at Music, whose file stays.
    EXPECT_EQ(std::filesystem::read_symlink(h + "/.Trash/link").string(), h + "/Music");
    EXPECT_EQ(bytes_of(h + "/Music/song"), "song");
    EXPECT_EQ(bytes_of(h + "/.Trash/in-real"), "r");

    // Nothing there to move: the sentence every route gives for it.
    auto missing = do_trash(tiers, h + "/Nowhere/x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Already gone. Something else removed it first.");
}

}  // namespace
