// What the scan, the quick clean and the Trash listing offer is what a clean would take: a
// cache folder holding another disk or a view of a Documents folder, an app's cache group
// holding a disk and a Trash item holding one are red with the clean's own sentence, in no
// total, never taken by the quick clean, and a clean asked for them anyway refuses them with
// that same sentence and leaves them whole. Mounts are made in a private mount namespace
// (skipped where the kernel refuses one).
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "clean/clean.h"
#include "clean/policy.h"
#include "commands/dispatch.h"
#include "core/errors.h"
#include "menubar/quick_clean.h"
#include "platform/mounts.h"
#include "settings.h"
#include "support/call_row.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "support/mount_namespace.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;

std::string holds_disk(const std::string& item, const std::string& mount) {
    return fmt::format("Refused: {} holds another disk mounted at {}", item, mount);
}

// The home: beside the ordinary junk, items that each lead into something a clean may not
// take, and the protected data the scan only measures.
struct Home {
    support::FixtureHome home;
    std::string disk, projects, elsewhere;
    std::string disk_cache, view_cache, shown_cache, mounted_file, group, group_folder, trash_item;  // refused
    std::string plain_cache, plain_trash;                                                          // taken
    std::string mail;                                                                              // measured
    std::vector<support::BindMount> mounts;

    Home() {
        home.file_outside("disk/photo.jpg", 30'000);
        disk = home.root() + "/disk";
        home.file("Documents/Projects/plan.txt", 60'000);
        projects = home / "Documents/Projects";
        elsewhere = home.file_outside("elsewhere/index.db", 12'000);

        disk_cache = folder_with_blob("Library/Caches/com.disk.app", 40'000);
        mounts.push_back({disk, home.folder("Library/Caches/com.disk.app/data/disk")});
        view_cache = folder_with_blob("Library/Caches/com.view.app", 40'000);
        mounts.push_back({projects, home.folder("Library/Caches/com.view.app/docs")});
        // A cache folder that is itself a view of the Documents folder, and a cache file that
        // is another disk's file mounted over it.
        shown_cache = home.folder("Library/Caches/com.shown.app");
        mounts.push_back({projects, shown_cache});
        mounted_file = home.file("Library/Caches/index.db", 4'000);
        mounts.push_back({elsewhere, mounted_file});
        home.allocate("Library/Application Support/Example/Cache/blob", 6'000'000);
        group = "appcache://Example";
        group_folder = home / "Library/Application Support/Example/Cache";
        mounts.push_back({disk, home.folder("Library/Application Support/Example/Cache/disk")});
        trash_item = folder_with_blob(".Trash/old folder", 20'000);
        mounts.push_back({disk, home.folder(".Trash/old folder/inner/disk")});

        plain_cache = folder_with_blob("Library/Caches/com.plain.app", 50'000);
        plain_trash = home.file(".Trash/plain.zip", 8'000);
        home.file("Library/Mail/V10/inbox.mbox", 20'000);
        mail = home / "Library/Mail";
    }

    std::string folder_with_blob(std::string_view relative, std::uint64_t bytes) {
        home.file(std::string(relative) + "/blob", bytes);
        return home / relative;
    }

    std::vector<std::string> refused() const {
        return {disk_cache, view_cache, shown_cache, mounted_file, group, trash_item};
    }

    // What the clean itself answers for each refused item.
    std::map<std::string, std::string> sentences() const {
        return {
            {disk_cache, holds_disk(disk_cache, disk_cache + "/data/disk")},
            {view_cache, "Refused: " + view_cache + " is protected"},
            {shown_cache, "Protected. Quvel never touches this"},
            {mounted_file, "Refused: another disk is mounted at " + mounted_file},
            {group, holds_disk(group_folder, group_folder + "/disk")},
            {trash_item, holds_disk(trash_item, trash_item + "/inner/disk")},
        };
    }
};

// The external tools the whole scan asks, each answering as on a Mac without what they find.
struct Tools {
    support::FixtureTool tmutil{"tmutil"};
    support::FixtureTool getconf{"getconf"};
    std::optional<support::FixtureDocker> docker;

    explicit Tools(const support::FixtureHome& home) {
        tmutil.set_stdout("Snapshots for disk /:\n");
        getconf.set_stdout(home / "private/var/folders/xx/C/\n");
        docker.emplace(home.root() + "/bin");
        docker->tool.set_status(1).set_stderr("Cannot connect to the Docker daemon at unix:///var/run/docker.sock.\n");
    }
};

// "tier|reason" of each scan item by its path.
using Offered = std::map<std::string, std::string>;

void note(Json& out, const Json& items) {
    for (const auto& item : items)
        out[item.at("path").get<std::string>()] = item.at("tier").get<std::string>() + "|" + item.at("reason").get<std::string>();
}

// The whole scan through the command table: every item as offered (and whole, in `all`), what
// the summary counts, and what the items not red add up to.
Json whole_scan() {
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, "start_scan", Json::object(), [&](commands::Outcome o) { reply = o; });
    Json out{{"items", Json::object()}, {"all", Json::array()}, {"total", 0}, {"not_red", 0}};
    if (!reply || !reply->has_value() || !app.wait_for("scan://done", 1, 60'000)) return out;
    std::uint64_t not_red = 0;
    for (const auto& event : app.events()) {
        if (event.event != "scan://source") continue;
        note(out["items"], event.payload.at("items"));
        for (const auto& item : event.payload.at("items")) {
            out["all"].push_back(item);
            if (item.at("tier") != "red") not_red += item.at("size").get<std::uint64_t>();
        }
    }
    out["total"] = app.events().back().payload.at("total_bytes");
    out["not_red"] = not_red;
    return out;
}

TEST(Offers, WhatACleanWouldRefuseIsRedWithItsSentenceInNoTotalAndNotInTheQuickClean) {
    Home fixture;
    const support::FixtureHome& home = fixture.home;
    Tools tools(home);
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& place : {fixture.disk, fixture.projects, fixture.disk_cache, fixture.view_cache, fixture.group_folder,
                              fixture.trash_item})
        before[place] = support::tree_bytes(place);
    const auto file_before = support::bytes_of(fixture.elsewhere);

    auto ran = support::with_bind_mounts(fixture.mounts, [&] {
        Json out{{"scan", whole_scan()}, {"trash", Json::object()}, {"quick", Json::array()}, {"clean", Json::object()}};
        support::FakeApp app;
        if (auto trash = support::call_row(app, "list_trash"); trash) note(out["trash"], *trash);
        for (const auto& request : menubar::green_requests(clean::policy::offers(Tiers(home.home(), {}, {})), menubar::quick_clean_sources()))
            out["quick"].push_back(request.path);
        // A clean asked for them all the same, confirmed, as the review would ask for them.
        std::vector<CleanRequest> asked;
        for (const auto& path : fixture.refused()) {
            const std::string category = path == fixture.group ? "app_datacaches" : path == fixture.trash_item ? "trash" : "caches";
            asked.push_back({path, "item", category, 1});
        }
        asked.push_back({fixture.mail, "Mail data", "protected", 1});
        for (const auto& skipped : clean::run(app, Tiers(home.home(), {}, {}), asked, true, "immediate").skipped)
            out["clean"][skipped.path] = skipped.reason;
        // The file mounted over the cache file, seen through its mount.
        out["mounted"] = support::bytes_of(fixture.mounted_file) == file_before;
        return out.dump();
    });
    if (!ran) GTEST_SKIP() << ran.error();
    const Json out = Json::parse(*ran);
    const Json& offered = out.at("scan").at("items");

    for (const auto& [path, sentence] : fixture.sentences()) {
        ASSERT_TRUE(offered.contains(path)) << path;
        EXPECT_EQ(offered.at(path), "red|" + sentence);
        // The clean's own answer, word for word.
        EXPECT_EQ(out.at("clean").value(path, std::string("taken")), sentence);
        EXPECT_THAT(out.at("quick"), testing::Not(testing::Contains(path)));
    }
    EXPECT_EQ(out.at("trash").at(fixture.trash_item), offered.at(fixture.trash_item));
    // The protected data is offered red by its source, which says what the clean leaves.
    EXPECT_EQ(offered.at(fixture.mail), "red|Your files, mail & messages. Never touched.");
    EXPECT_EQ(out.at("clean").at(fixture.mail), "Protected. Quvel never touches this");
    // The ordinary junk beside them is offered, counted and taken as before.
    EXPECT_THAT(offered.at(fixture.plain_cache).get<std::string>(), testing::StartsWith("green|"));
    EXPECT_THAT(out.at("trash").at(fixture.plain_trash).get<std::string>(), testing::StartsWith("green|"));
    EXPECT_THAT(out.at("quick"), testing::Contains(fixture.plain_cache));
    EXPECT_EQ(out.at("scan").at("total"), out.at("scan").at("not_red"));
    EXPECT_GE(out.at("scan").at("total").get<std::uint64_t>(),
              support::allocated_tree(fixture.plain_cache) + support::allocated(fixture.plain_trash));
    // Nothing of the disk, the Documents folder or the refused items went.
    for (const auto& [place, bytes] : before) EXPECT_EQ(support::tree_bytes(place), bytes) << place;
    EXPECT_TRUE(out.at("mounted").get<bool>());
    EXPECT_EQ(support::bytes_of(fixture.elsewhere), file_before);
    EXPECT_TRUE(support::present(fixture.mounted_file));
    EXPECT_TRUE(support::present(fixture.mail + "/V10/inbox.mbox"));
}

// A confirmed clean of `items` (scan items, asked for as the review asks for them) through the
// command table: each skipped item's reason by its path.
Json clean_confirmed(const Json& items) {
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, "start_clean", {{"items", items}, {"trashConfirmed", true}},
                     [&](commands::Outcome o) { reply = o; });
    Json skipped = Json::object();
    if (!reply || !reply->has_value() || !app.wait_for("clean://done", 1, 60'000)) return {{"no clean", true}};
    for (const auto& event : app.events())
        if (event.event == "clean://done")
            for (const auto& item : event.payload.at("skipped")) skipped[item.at("path").get<std::string>()] = item.at("reason");
    return skipped;
}

// Under the clean method "trash" nothing is copied into the Trash from another disk: with
// ~/Library/Caches on a disk of its own, its entries are offered red with the move's own
// sentence, never deleted instead. A confirmed clean of everything the scan offered does what
// each offer said: the red refused with the offer's sentence, and the rest taken, the log on the
// Trash's disk moved there and the Trash's item removed; the cache disk stays whole.
TEST(Offers, UnderTheTrashMethodWhatLiesOnAnotherDiskThanTheTrashIsOfferedAsTheMoveTreatsIt) {
    support::FixtureHome home;
    Tools tools(home);
    settings::save(settings::Settings{"trash", 0, {}, true, {}});
    home.file_outside("cache disk/com.disk.app/blob", 40'000);
    home.file_outside("cache disk/loose.db", 8'000);
    const std::string caches = home / "Library/Caches";
    const std::string entries[] = {caches + "/com.disk.app", caches + "/loose.db"};
    const std::string log = home.file("Library/Logs/app.log", 8'000);
    const std::string trashed = home.file(".Trash/old.zip", 4'000);

    auto ran = support::with_bind_mounts({{home.root() + "/cache disk", caches, true}}, [&] {
        const auto disk_before = support::tree_bytes(caches);
        Json out = whole_scan();
        out["quick"] = Json::array();
        for (const auto& request : menubar::green_requests(clean::policy::offers(Tiers(home.home(), {}, {})),
                                                           menubar::quick_clean_sources()))
            out["quick"].push_back(request.path);
        out["skipped"] = clean_confirmed(out.at("all"));
        out["disk unchanged"] = support::tree_bytes(caches) == disk_before && !disk_before.empty();
        out["in trash"] = support::names_in(home / ".Trash");
        return out.dump();
    });
    if (!ran) GTEST_SKIP() << ran.error();
    const Json out = Json::parse(*ran);
    const Json& offered = out.at("items");
    const Json& skipped = out.at("skipped");

    for (const auto& entry : entries) {
        const std::string sentence = "Refused: " + entry + " is on another disk than the Trash, so it can't be moved there";
        EXPECT_EQ(offered.value(entry, std::string("not offered")), "red|" + sentence);
        EXPECT_THAT(out.at("quick"), testing::Not(testing::Contains(entry)));
    }
    ASSERT_TRUE(offered.contains(log));
    for (const auto& item : out.at("all")) {
        const std::string path = item.at("path");
        if (item.at("tier") == "red")
            EXPECT_EQ(skipped.value(path, std::string("taken")), item.at("reason").get<std::string>()) << path;
        else
            EXPECT_THAT(skipped.value(path, std::string()), testing::AnyOf("", "Already gone. Something else removed it first."))
                << path;
    }
    EXPECT_TRUE(out.at("disk unchanged").get<bool>());
    EXPECT_THAT(out.at("in trash"), testing::ElementsAre("app.log"));
    EXPECT_FALSE(support::present(log));
    EXPECT_FALSE(support::present(trashed));
}

// Without a mount: for each kind of offer, in one batch whose folders come mixed, the answer
// is the sentence the clean then gives it, word for word, or nothing where the clean takes it.
TEST(Offers, EachAnswerIsWhatTheCleanThenAnswers) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.file("Library/Caches/com.a/blob", 4'000);
    home.file("Library/Caches/loose.db", 4'000);
    home.file("Library/Logs/app/x.log", 4'000);
    home.symlink("Library/Caches/via", h + "/Library/Logs/app");
    home.file("Documents/letter.txt", 100);
    home.file(".Trash/old.zip", 4'000);
    home.file("Library/Saved Application State/com.a.savedState/w.data", 4'000);
    home.file("Downloads/photos.zip", 4'000);
    struct Case {
        CleanRequest request;
        safety::tiers::Tier tier = safety::tiers::Tier::green;
    };
    const std::vector<Case> cases = {
        {{h + "/Library/Caches/com.a", "com.a", "caches", 1}},
        {{h + "/.Trash/old.zip", "old.zip", "trash", 1}},
        {{h + "/Library/Caches/gone", "gone", "caches", 1}},
        {{h + "/Library/Caches/via/x.log", "x.log", "caches", 1}},
        {{h + "/.Trash/gone.zip", "gone.zip", "trash", 1}},
        {{h + "/Library/Caches/loose.db", "loose.db", "caches", 1}},
        {{h + "/Documents/letter.txt", "letter.txt", "caches", 1}},
        {{"appcache://Nothing", "Nothing", "app_datacaches", 1}},
        {{h + "/Library/Saved Application State/*", "states", "sandbox_caches", 1, items::Kind::contents}},
        {{h + "/Downloads/photos.zip", "photos.zip", "downloads", 1}, safety::tiers::Tier::amber},
    };
    std::vector<safety::locks::Offer> offered;
    std::vector<CleanRequest> requests;
    for (const auto& c : cases) {
        offered.push_back({c.request.path, c.request.category, c.request.kind, c.tier});
        requests.push_back(c.request);
    }
    const Tiers tiers(h, {}, {});
    const auto answers = clean::policy::offers(tiers, "immediate").refusals(offered);
    support::FakeApp app;
    std::map<std::string, std::string> skipped;
    for (const auto& item : clean::run(app, tiers, requests, true, "immediate").skipped) skipped[item.path] = item.reason;

    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& path = cases[i].request.path;
        EXPECT_EQ(answers[i], skipped.contains(path) ? skipped[path] : "") << path;
    }
    // Each kind of answer is met: taken, gone, through a link, protected, no cache folder.
    EXPECT_EQ(answers[0], "");
    EXPECT_EQ(answers[2], "Already gone. Something else removed it first.");
    EXPECT_EQ(answers[3], "Refused: " + h + "/Library/Caches/via/x.log is reached through a link");
    EXPECT_EQ(answers[6], "Protected. Quvel never touches this");
    EXPECT_THAT(answers[7], testing::StartsWith("Nothing to remove: no cache folder of appcache://Nothing"));
}

// The read-only answer reads the mount table once, when the job starts: a table that cannot
// be read then refuses every folder as the removal would, and files still go; one read then
// serves every later offer, whatever a later read would meet.
TEST(Offers, AMountTableThatCannotBeReadRefusesFoldersAsTheRemovalWould) {
    support::FixtureHome home;
    const std::string folder = home.file("Library/Caches/com.example/blob", 4'000);
    const std::string file = home.file("Library/Caches/loose.db", 4'000);
    platform::testing::fail_mount_table_reads(EIO);
    const auto offers = clean::policy::offers(Tiers(home.home(), {}, {}), "immediate");
    platform::testing::fail_mount_table_reads(0);

    const std::string cache = home / "Library/Caches/com.example";
    EXPECT_THAT(offers.refusals({{cache, "caches"}, {file, "caches"}}),
                testing::ElementsAre("Refused: can't tell whether another disk is mounted inside " + cache + " (" +
                                         errors::os_text(EIO) + ")",
                                     ""));
    EXPECT_TRUE(support::present(folder));

    const auto read = clean::policy::offers(Tiers(home.home(), {}, {}), "immediate");
    platform::testing::fail_mount_table_reads(EIO);
    const auto later = read.refusals({{cache, "caches"}});
    platform::testing::fail_mount_table_reads(0);
    EXPECT_THAT(later, testing::ElementsAre(""));
}

}  // namespace
