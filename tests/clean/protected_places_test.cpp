// Protected places are protected as what they are: a home whose Documents and Pictures are
// links into a sync folder keeps the real folders, and every folder above them, whatever
// name a request gives them; the space map locks exactly what the clean refuses.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/build_config.h"
#include "clean/admin_delete.h"
#include "clean/clean.h"
#include "clean/log.h"
#include "scan/tools/spacemap.h"
#include "scripts.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_osascript.h"
#include "support/hostile.h"
#include "support/mount_namespace.h"
#include "uninstall/uninstall.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;

// ~/Documents and ~/Pictures are links to the folders that really hold them, in ~/Sync,
// beside an ordinary file and folder of the user's.
struct SyncedHome {
    support::FixtureHome home;
    std::string h = home.home();
    std::string sync = h + "/Sync";

    SyncedHome() {
        home.text("Sync/Documents/report.txt", "the report");
        home.text("Sync/Documents/Projects/plan.txt", "the plan");
        home.file("Sync/Pictures/cat.jpg", 30'000);
        home.text("Sync/readme.txt", "sync readme");
        home.text("Sync/old/notes.txt", "old notes");
        std::filesystem::remove_all(h + "/Documents");
        std::filesystem::remove_all(h + "/Pictures");
        home.symlink("Documents", sync + "/Documents");
        home.symlink("Pictures", sync + "/Pictures");
        home.symlink("Elsewhere/to-documents", sync + "/Documents");
    }
    std::map<std::string, std::string> protected_trees() const {
        auto documents = support::tree_bytes(sync + "/Documents");
        auto pictures = support::tree_bytes(sync + "/Pictures");
        documents.insert(pictures.begin(), pictures.end());
        return documents;
    }
};

std::string protected_sentence(const std::string& path) { return "Refused: " + path + " is protected"; }

TEST(ProtectedPlaces, TheRealFoldersAndTheFoldersAboveThemAreRefusedOnEveryRoute) {
    struct Route {
        std::string category;
        bool confirmed;
    };
    const Route routes[] = {{"manual", false}, {"manual_delete", true}, {"downloads", false}};
    for (const auto& route : routes) {
        SyncedHome synced;
        const auto before = synced.protected_trees();
        const std::vector<std::string> refused = {synced.sync, synced.sync + "/Documents", synced.sync + "/Pictures",
                                                  synced.sync + "/Documents/", synced.h + "/Elsewhere/../Sync"};
        std::vector<CleanRequest> requests;
        for (const auto& path : refused) requests.push_back({path, "x", route.category, 1});
        // A link that leads to the real Documents, picked by hand: what it shows is refused.
        if (route.category != "downloads") requests.push_back({synced.h + "/Elsewhere/to-documents", "x", route.category, 1});
        requests.push_back({synced.sync + "/readme.txt", "readme.txt", route.category, 11});

        support::FakeApp app;
        auto summary = clean::run(app, Tiers(synced.h, {}, {}), requests, route.confirmed, "immediate");

        ASSERT_EQ(summary.skipped.size(), requests.size() - 1) << route.category;
        // The same sentences as for the names the rules know: the review skips what lies in a
        // protected place, and a path that climbs out of a folder is part of macOS.
        const bool review = route.category == "downloads";
        for (std::size_t i = 0; i < requests.size() - 1; ++i) {
            const std::string& path = requests[i].path;
            std::string expected = protected_sentence(path);
            if (review && path != synced.sync) expected = "Protected. Quvel never touches this";
            if (!review && path.find("/../") != std::string::npos)
                expected = "Refused: " + path + " is part of macOS and can't be removed";
            EXPECT_EQ(summary.skipped[i].reason, expected) << route.category;
        }
        EXPECT_EQ(synced.protected_trees(), before) << route.category;
        EXPECT_EQ(support::bytes_of(synced.sync + "/old/notes.txt"), "old notes") << route.category;
        EXPECT_FALSE(support::present(synced.sync + "/readme.txt")) << route.category;
        EXPECT_TRUE(support::present(synced.h + "/Elsewhere/to-documents")) << route.category;
        EXPECT_EQ(support::present(synced.h + "/.Trash/readme.txt"), route.category != "manual_delete") << route.category;
    }
}

TEST(ProtectedPlaces, TheUninstallerRefusesThemToo) {
    SyncedHome synced;
    const auto before = synced.protected_trees();
    support::FakeApp app;
    auto summary = uninstall::trash_all(app, Tiers(synced.h, {}, {}),
                                        {{synced.sync, 1, ""}, {synced.sync + "/old", 1, ""}}, 0);
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].reason, protected_sentence(synced.sync));
    EXPECT_EQ(synced.protected_trees(), before);
    EXPECT_EQ(support::bytes_of(synced.h + "/.Trash/old/notes.txt"), "old notes");
}

// A bind mount of the real Documents is Documents under another name: refused as protected
// before anything is asked of the disk.
TEST(ProtectedPlaces, ABindMountOfAProtectedFolderIsThatFolder) {
    SyncedHome synced;
    const std::string mirror = synced.home.folder("Mirror");
    const auto before = synced.protected_trees();
    auto ran = support::with_bind_mounts({{synced.sync + "/Documents", mirror}}, [&] {
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(synced.h, {}, {}),
                                  {{mirror, "Mirror", "manual", 1}, {mirror, "Mirror", "manual_delete", 1}}, true,
                                  "immediate");
        std::string out;
        for (const auto& skipped : summary.skipped) out += skipped.reason + ";";
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, protected_sentence(mirror) + ";" + protected_sentence(mirror) + ";");
    EXPECT_EQ(synced.protected_trees(), before);
}

std::map<std::string, bool> locks_of(const Tiers& tiers, const std::string& folder) {
    std::map<std::string, bool> out;
    auto listed = scan::spacemap::quick_list(tiers, folder, clean::policy::locks);
    EXPECT_TRUE(listed) << (listed ? "" : listed.error());
    if (!listed) return out;
    for (const auto& entry : listed->listing.entries) out[entry.name] = entry.locked;
    return out;
}

// The space map offers what a hand-picked clean takes, and locks what it refuses: by the
// same rule, wherever the folder really is and under whatever name it is listed.
TEST(ProtectedPlaces, TheSpaceMapLocksExactlyWhatTheCleanRefuses) {
    SyncedHome synced;
    synced.home.text("Library/Mail/V10/inbox", "mail");
    synced.home.text(std::string("Library/Application Support/") + build::APP_ID + "/settings.json", "{}");
    synced.home.text("Library/Caches/com.example/blob", "cache");
    synced.home.text("Music/song.mp3", "song");
    const Tiers tiers(synced.h, {}, {});

    const auto home = locks_of(tiers, synced.h);
    for (const char* name : {"Sync", "Documents", "Pictures", "Library"}) EXPECT_TRUE(home.at(name)) << name;
    for (const char* name : {"Music", "Elsewhere"}) EXPECT_FALSE(home.at(name)) << name;
    const auto sync = locks_of(tiers, synced.sync);
    EXPECT_THAT(sync, testing::UnorderedElementsAre(testing::Pair("Documents", true), testing::Pair("Pictures", true),
                                                    testing::Pair("readme.txt", false), testing::Pair("old", false)));
    // Listed through the link, the files inside stay the user's to pick.
    EXPECT_THAT(locks_of(tiers, synced.h + "/Documents"),
                testing::UnorderedElementsAre(testing::Pair("report.txt", false), testing::Pair("Projects", false)));
    EXPECT_TRUE(locks_of(tiers, synced.h + "/Elsewhere").at("to-documents"));
    const auto library = locks_of(tiers, synced.h + "/Library");
    EXPECT_TRUE(library.at("Mail"));
    EXPECT_FALSE(library.at("Caches"));
    EXPECT_TRUE(locks_of(tiers, synced.h + "/Library/Application Support").at(build::APP_ID));

    // Each entry the map leaves open goes when picked; each it locks is refused.
    for (const auto& [folder, locks] : std::vector<std::pair<std::string, std::map<std::string, bool>>>{
             {synced.sync, sync}, {synced.h + "/Library", library}}) {
        for (const auto& [name, locked] : locks) {
            support::FakeApp app;
            auto summary = clean::run(app, tiers, {{folder + "/" + name, name, "manual", 1}}, false, "immediate");
            EXPECT_EQ(summary.skipped.empty(), !locked) << folder << "/" << name;
        }
    }
}

// ~/Documents is bound from a folder outside the home, ~/Pictures from ~/Sync/Pictures and
// ~/Desktop from inside a Trash item: each source's folder, and every folder above it, holds
// protected data; the ordinary files beside them do not.
TEST(ProtectedPlaces, ABindMountedPlaceIsProtectedWhereItsSourceIsVisible) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string data = home.root() + "/data";
    const std::string other = home.file_outside("data/other.zip", 40);
    home.file_outside("data/Documents/report.pdf", 20);
    home.file_outside("data/Documents/Projects/plan.key", 30);
    home.text("Sync/Pictures/cat.txt", "a cat");
    home.text("Sync/readme.txt", "sync readme");
    home.text(".Trash/old/Desktop/note.txt", "a note");
    home.text(".Trash/old/junk.txt", "junk");
    const std::string sync = h + "/Sync";
    const std::string trashed = h + "/.Trash/old";
    auto sources = [&] {
        auto trees = support::tree_bytes(data + "/Documents");
        trees.merge(support::tree_bytes(sync + "/Pictures"));
        trees.merge(support::tree_bytes(trashed + "/Desktop"));
        return trees;
    };
    const auto before = sources();
    support::FixtureOsascript osascript("approve");

    auto ran = support::with_bind_mounts(
        {{data + "/Documents", h + "/Documents"}, {sync + "/Pictures", h + "/Pictures"}, {trashed + "/Desktop", h + "/Desktop"}},
        [&] {
            const Tiers tiers(h, {}, {});
            std::string out = fmt::format("locked: {} {} {} {};", locks_of(tiers, home.root())["data"],
                                          locks_of(tiers, h)["Sync"], locks_of(tiers, data)["other.zip"],
                                          locks_of(tiers, sync)["readme.txt"]);
            support::FakeApp app;
            auto summary = clean::run(app, tiers,
                                      {{data, "data", "manual_delete", 1},
                                       {sync, "Sync", "manual", 1},
                                       {trashed, "old", "trash", 1},
                                       {other, "other.zip", "manual_delete", 1},
                                       {sync + "/readme.txt", "readme.txt", "manual", 1}},
                                      true, "immediate");
            for (const auto& skipped : summary.skipped) out += skipped.reason + ";";
            auto admin = clean::admin_delete::delete_trash_items_as_admin({trashed});
            out += admin ? std::string("removed as root") : admin.error();
            return out;
        });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, "locked: true true false false;" + protected_sentence(data) + ";" + protected_sentence(sync) + ";" +
                        protected_sentence(trashed) + ";" + protected_sentence(trashed));
    EXPECT_EQ(sources(), before);
    EXPECT_EQ(support::bytes_of(trashed + "/junk.txt"), "junk");
    // Finder was asked to move the readme; nothing was run as root.
    for (const auto& call : osascript.calls())
        EXPECT_THAT(call, testing::Not(testing::Contains(scripts::trash_removal_lines()[1])));
    EXPECT_FALSE(support::present(other));
    EXPECT_FALSE(support::present(sync + "/readme.txt"));
    EXPECT_EQ(support::bytes_of(h + "/.Trash/readme.txt"), "sync readme");
}

}  // namespace
