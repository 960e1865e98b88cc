// Each request is judged once, by the policy, on every route; a request that stands for many
// entries is judged once more for each entry, right before that entry goes.
#include "clean/policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "uninstall/uninstall.h"

namespace {

using clean::CleanRequest;
using clean::CleanRoute;
using safety::tiers::Tiers;
using support::bytes_of;
using support::present;

// Counts the policy's judgements made during `work` as the difference of the shared testing
// counter before and after it, so any judgement made elsewhere in the same span would be counted
// too.
std::uint64_t judgements_of(const std::function<void()>& work) {
    const std::uint64_t before = clean::policy::testing::judgements();
    work();
    return clean::policy::testing::judgements() - before;
}

std::string verb_of(const support::FakeApp& app) {
    for (const auto& e : app.events())
        if (e.event == "clean://progress") return e.payload["verb"].get<std::string>();
    return "no progress";
}

// Each case is first routed alone with `route_for`, then run through `clean::run`, confirmed and
// with the "immediate" method. The counted judgements must match the case's figure and the
// progress verb its outcome.
TEST(CleanPolicy, EveryRouteJudgesARequestOnceAndEachEntryItStandsForOnceMore) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    // The fake `tmutil` only records its arguments, so the snapshot case can be checked by the
    // call it made.
    support::FixtureTool tmutil("tmutil");
    home.text(".Trash/old", "old");
    home.file("Library/Application Support/App/Cache/a", 10);
    home.file("Library/Application Support/App/Profile/GPUCache/b", 10);
    home.text("Library/Application Support/App/settings.json", "settings");
    const std::string saved = home / "Library/Saved Application State";
    // Three entries, which the contents case counts as 1 + 3 + 3 judgements.
    for (std::string name : {"a", "b", "c"}) home.text("Library/Saved Application State/" + name + ".savedState", name);
    // Gives Documents an entry of its own, so refusing the folder whole can be seen to leave that
    // entry unjudged and in place.
    home.text("Documents/kept.txt", "kept");
    home.text("Downloads/old.zip", "amber");
    home.text("Documents/letter.txt", "picked");
    home.text("Downloads/scratch.bin", "scratch");
    home.file("Library/Caches/com.example/blob", 10);
    home.text("Documents/report.pdf", "red");

    struct Case {
        CleanRequest request;
        CleanRoute route;
        std::string verb;
        std::uint64_t judgements;
    };
    const Case cases[] = {
        {{h + "/.Trash/old", "old", "trash", 1}, CleanRoute::DeleteTrashItem, "freed", 1},
        {{"snapshot://com.apple.TimeMachine.2024-03-05-142233.local", "snapshot", "snapshots", 1},
         CleanRoute::DeleteSnapshot, "freed", 1},
        // The group, then each of its two cache folders.
        {{"appcache://App", "App", "app_datacaches", 1}, CleanRoute::CleanAppCaches, "freed", 1 + 2},
        // The folder, then each of its three entries before the first goes, and each again
        // right before it goes.
        {{saved + "/*", "saved", "sandbox_caches", 1, items::Kind::contents}, CleanRoute::EmptyContents, "freed",
         1 + 3 + 3},
        // A folder refused whole: none of its entries is judged.
        {{h + "/Documents/*", "Documents", "sandbox_caches", 1, items::Kind::contents}, CleanRoute::EmptyContents,
         "skipped", 1},
        {{h + "/Downloads/old.zip", "old.zip", "downloads", 1}, CleanRoute::MoveToTrash, "trashed", 1},
        {{h + "/Documents/letter.txt", "letter.txt", "manual", 1}, CleanRoute::ManualTrash, "trashed", 1},
        {{h + "/Downloads/scratch.bin", "scratch.bin", "manual_delete", 1}, CleanRoute::ManualDelete, "freed", 1},
        {{h + "/Library/Caches/com.example", "com.example", "caches", 1}, CleanRoute::DeleteGreen, "freed", 1},
        {{h + "/Documents/report.pdf", "report.pdf", "large_files", 1}, CleanRoute::SkipProtected, "skipped", 1},
    };
    // Ten cases cover nine route names, because EmptyContents appears twice: once freed, once
    // skipped.
    std::set<std::string_view> routes;
    for (const auto& c : cases) {
        const auto& path = c.request.path;
        // The route is asserted before the run, so a case that routes wrongly stops the test
        // before it deletes or moves anything.
        const auto route = clean::route_name(clean::route_for(clean::Ground(tiers), c.request, "immediate").route);
        ASSERT_EQ(route, clean::route_name(c.route)) << path;
        routes.insert(route);
        // A fresh app for each case, so `verb_of` sees only this case's events.
        support::FakeApp app;
        EXPECT_EQ(judgements_of([&] { clean::run(app, tiers, {c.request}, true, "immediate"); }), c.judgements)
            << path;
        EXPECT_EQ(verb_of(app), c.verb) << path;
    }
    EXPECT_EQ(routes.size(), 9u);

    // The snapshot route reached the tool exactly once, with `deletelocalsnapshots` and the
    // request's name after its prefix.
    EXPECT_EQ(tmutil.calls(), support::FixtureTool::Calls({{"deletelocalsnapshots", "2024-03-05-142233"}}));
    EXPECT_FALSE(present(h + "/Library/Application Support/App/Cache"));
    EXPECT_FALSE(present(h + "/Library/Application Support/App/Profile/GPUCache"));
    // The app cache group removes only its two cache folders; the settings file beside them keeps
    // its bytes.
    EXPECT_EQ(bytes_of(h + "/Library/Application Support/App/settings.json"), "settings");
    // Emptying contents keeps the folder itself, now with no entries.
    EXPECT_TRUE(std::filesystem::is_directory(saved));
    EXPECT_TRUE(std::filesystem::is_empty(saved));
    EXPECT_FALSE(present(h + "/Downloads/scratch.bin"));
    EXPECT_FALSE(present(h + "/Library/Caches/com.example"));
    // Deleting the cache folder leaves its parent `Library/Caches` in place.
    EXPECT_TRUE(present(h + "/Library/Caches"));
    // Only the two trash-route files arrived, with their own bytes. The Trash's own `old` was
    // deleted rather than kept.
    EXPECT_EQ(support::names_in(h + "/.Trash"), (std::vector<std::string>{"letter.txt", "old.zip"}));
    EXPECT_EQ(bytes_of(h + "/.Trash/old.zip"), "amber");
    EXPECT_EQ(bytes_of(h + "/.Trash/letter.txt"), "picked");
    EXPECT_EQ(bytes_of(h + "/Documents/kept.txt"), "kept");
    EXPECT_EQ(bytes_of(h + "/Documents/report.pdf"), "red");
}

// What only shows is judged as often: a scan's offers once each, and each folder of an app's
// cache group once more, whatever the method or the act's first checks ask; a listed folder's
// locks once for the listing. Making the judge of offers decides nothing yet.
TEST(CleanPolicy, EachOfferIsJudgedOnceEachFolderOfAnAppCacheGroupOnceMoreAndAListingOnce) {
    // The same home as above, plus a loose cache file, so offers can be judged without running any
    // clean.
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.file("Library/Application Support/App/Cache/a", 10);
    home.file("Library/Application Support/App/Profile/GPUCache/b", 10);
    home.file("Library/Caches/com.example/blob", 10);
    home.text("Library/Caches/loose.db", "junk");
    home.text("Library/Saved Application State/a.savedState", "a");
    home.text(".Trash/old", "old");
    home.text("Downloads/old.zip", "amber");
    home.text("Documents/report.pdf", "red");
    using safety::tiers::Tier;
    // Eight offers. Only the app cache group stands for more than itself: two folders.
    const std::vector<safety::locks::Offer> asked = {
        {"appcache://App", "app_datacaches"},
        {h + "/Library/Caches/com.example", "caches"},
        {h + "/Library/Caches/loose.db", "caches"},
        {h + "/Library/Saved Application State/*", "sandbox_caches", items::Kind::contents},
        {h + "/.Trash/old", "trash"},
        {h + "/Downloads/old.zip", "downloads", items::Kind::entry, Tier::amber},
        {h + "/Documents/report.pdf", "large_files", items::Kind::entry, Tier::red},
        {"docker://build-cache", "docker"},
    };
    // Judgement counts must not depend on the method.
    for (const std::string method : {"immediate", "trash"}) {
        std::optional<safety::locks::Offers> offers;
        // Building the judge of offers must judge nothing: 0.
        EXPECT_EQ(judgements_of([&] { offers = clean::policy::offers(tiers, method); }), 0u) << method;
        std::vector<std::string> answers;
        // One judgement per offer plus one per folder of the App group: 8 + 2 = 10.
        EXPECT_EQ(judgements_of([&] { answers = offers->refusals(asked); }), asked.size() + 2) << method;
        // Every offer gets an answer, refused or not.
        EXPECT_EQ(answers.size(), asked.size());
    }
    const std::vector<safety::locks::Entry> entries = {{"com.example", true}, {"loose.db"}};
    // Two entries, yet the listing's folder is judged once in all.
    EXPECT_EQ(judgements_of([&] { clean::policy::locks(tiers, h + "/Library/Caches", entries); }), 1u);
    // Judging removed nothing.
    EXPECT_TRUE(present(h + "/Library/Application Support/App/Cache/a"));
    EXPECT_TRUE(present(h + "/Library/Caches/com.example/blob"));
}

TEST(CleanPolicy, TheUninstallerJudgesEachPathOnceAndAutomaticEmptyingTheTrashThenEachDueEntry) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    const std::string app_path = home.app_bundle("Applications/Tool.app", 1000);
    home.text("Documents/report.pdf", "red");

    support::FakeApp app;
    // Two paths: an app bundle that may go and a protected document that must not.
    auto list = uninstall::measure({app_path, h + "/Documents/report.pdf"});
    // One judgement per path, 2 in all, whatever each outcome.
    EXPECT_EQ(judgements_of([&] { uninstall::trash_all(app, tiers, list); }), 2u);
    EXPECT_FALSE(present(app_path));
    EXPECT_TRUE(present(h + "/.Trash/Tool.app"));
    // The protected document was refused and kept its bytes.
    EXPECT_EQ(bytes_of(h + "/Documents/report.pdf"), "red");

    home.text(".Trash/other", "other");
    const auto now = std::chrono::system_clock::now();
    // `in(later)` gives a clock that always answers `now + later`, so which entries are due does
    // not depend on when the test runs.
    auto in = [now](std::chrono::hours later) { return [when = now + later] { return when; }; };
    // Nothing due: only the Trash is judged, and everything stays.
    EXPECT_EQ(judgements_of([&] { clean::auto_empty::empty_older_than(tiers, 30, in(std::chrono::hours(24))); }), 1u);
    EXPECT_TRUE(present(h + "/.Trash/Tool.app"));
    // Both entries due: the Trash, then each of them.
    EXPECT_EQ(judgements_of([&] { clean::auto_empty::empty_older_than(tiers, 30, in(std::chrono::hours(24 * 40))); }),
              1u + 2u);
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
    // Emptying removes the entries but keeps the Trash folder.
    EXPECT_TRUE(present(h + "/.Trash"));
    EXPECT_EQ(bytes_of(h + "/Documents/report.pdf"), "red");
}

}  // namespace
