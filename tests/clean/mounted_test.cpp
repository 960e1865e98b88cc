// Another disk mounted inside an item: every route that removes leaves it, and the item, as
// they were. The disk here is a bind mount, which keeps the device number of the folder
// around it, so only a mount id tells the two file systems apart.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "clean/admin_delete.h"
#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "platform/mounts.h"
#include "scan/app_datacaches.h"
#include "scripts.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "support/fixture_osascript.h"
#include "support/mount_namespace.h"
#include "uninstall/uninstall.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;
using testing::ElementsAre;

std::string refused(const std::string& item, const std::string& mount) {
    return fmt::format("Refused: {} holds another disk mounted at {}", item, mount);
}

std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history()) out.push_back(fmt::format("{}|{}|{}", e.op, e.name, e.path));
    return out;
}

// The disk: a folder beside the home with files of its own.
std::string make_disk(const support::FixtureHome& home) {
    home.file_outside("disk/photo.jpg", 30'000);
    home.file_outside("disk/album/more.jpg", 20'000);
    return home.root() + "/disk";
}

// An item with files of its own beside the folder the disk is mounted on.
std::string make_item(const support::FixtureHome& home, const std::string& item) {
    home.text(item + "/keep.txt", "item's own");
    home.text(item + "/data/notes.txt", "item's own, deeper");
    return home / item;
}

struct Route {
    std::string what;
    std::string item;   // relative to the home folder: what the route judges
    std::string mount;  // relative to the item: where the disk is mounted (the item itself when empty)
    std::function<CleanRequest(const std::string& item)> request;
    bool confirmed = false;
};

std::vector<Route> routes() {
    return {
        {"the green route", "Library/Caches/com.example", "data/disk",
         [](const std::string& item) { return CleanRequest{item, "com.example", "caches", 1}; }},
        {"a mount on the item itself", "Library/Caches/com.example", "",
         [](const std::string& item) { return CleanRequest{item, "com.example", "caches", 1}; }},
        {"the Trash-item deletion", ".Trash/old folder", "inner/disk",
         [](const std::string& item) { return CleanRequest{item, "old folder", "trash", 1}; }, true},
        {"the contents clean", "Library/Caches/com.example", "data/disk",
         [](const std::string& item) {
             return CleanRequest{item + "/*", "com.example", "sandbox_caches", 1, items::Kind::contents};
         }},
        {"the app-cache group", "Library/Application Support/Example/Cache", "disk",
         [](const std::string&) { return CleanRequest{"appcache://Example", "Example", "app_datacaches", 1}; }},
    };
}

TEST(MountedDisk, EveryCleanRouteLeavesTheDiskAndTheWholeItem) {
    for (const auto& route : routes()) {
        support::FixtureHome home;
        const std::string disk = make_disk(home);
        const std::string item = make_item(home, route.item);
        const std::string at = route.mount.empty() ? item : home.folder(route.item + "/" + route.mount);
        const CleanRequest request = route.request(item);
        const auto disk_before = support::tree_bytes(disk);
        const auto item_before = support::tree_bytes(item);

        auto ran = support::with_bind_mounts({{disk, at}}, [&] {
            support::FakeApp app;
            auto summary = clean::run(app, Tiers(home.home(), {}, {}), {request}, route.confirmed, "immediate");
            std::string answer = summary.skipped.empty() ? "done" : summary.skipped[0].reason;
            // Seen through the mount, the disk is whole too.
            return answer + (support::tree_bytes(at) == disk_before ? "" : " | the disk changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();

        EXPECT_EQ(*ran, refused(item, at)) << route.what;
        EXPECT_EQ(support::tree_bytes(disk), disk_before) << route.what;
        EXPECT_EQ(support::tree_bytes(item), item_before) << route.what;
        EXPECT_THAT(history(), testing::ElementsAre("SKIP|" + request.name + "|" + request.path, "DONE||"))
            << route.what;
    }
}

TEST(MountedDisk, AutomaticEmptyingLeavesTheItemAndRecordsNothingForIt) {
    support::FixtureHome home;
    const std::string disk = make_disk(home);
    const std::string item = make_item(home, ".Trash/aged");
    const std::string at = home.folder(".Trash/aged/inner/disk");
    const std::string plain = home.file(".Trash/plain.zip", 8'000);
    const std::uint64_t plain_size = support::allocated(plain);
    const auto disk_before = support::tree_bytes(disk);
    const auto item_before = support::tree_bytes(item);

    auto ran = support::with_bind_mounts({{disk, at}}, [&] {
        auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 3); };
        return std::to_string(clean::auto_empty::empty_older_than(Tiers(home.home(), {}, {}), 1, later));
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, std::to_string(plain_size));
    EXPECT_FALSE(support::present(plain));
    EXPECT_EQ(support::tree_bytes(disk), disk_before);
    EXPECT_EQ(support::tree_bytes(item), item_before);
    EXPECT_THAT(history(), testing::ElementsAre("FREE|plain.zip|" + plain));
}

// The folders of an app-cache group are looked for on the app folder's own disk only: a cache
// folder inside another disk mounted there is neither found nor removed.
TEST(MountedDisk, AnAppCacheGroupNeverReachesIntoAMountedDisk) {
    support::FixtureHome home;
    home.file_outside("disk/Cache/blob", 30'000);
    const std::string disk = home.root() + "/disk";
    const std::string own = home.file("Library/Application Support/Example/own/Cache/blob", 10'000);
    const std::string at = home.folder("Library/Application Support/Example/disk");
    const auto disk_before = support::tree_bytes(disk);

    auto ran = support::with_bind_mounts({{disk, at}}, [&] {
        std::string found;
        for (const auto& folder : scan::app_datacaches::cache_dirs_for(Tiers(home.home(), {}, {}), "Example"))
            found += folder + ";";
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(home.home(), {}, {}),
                                  {{"appcache://Example", "Example", "app_datacaches", 1}}, false, "immediate");
        return found + (summary.skipped.empty() ? " done" : " " + summary.skipped[0].reason);
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, home / "Library/Application Support/Example/own/Cache" + "; done");
    EXPECT_FALSE(support::present(own));
    EXPECT_EQ(support::tree_bytes(disk), disk_before);
}

// A disk mounted after the check, while the walk runs: the walk never enters it, and stops
// there; what went before is counted, and the answer names where it stopped.
TEST(MountedDisk, AMountMadeAfterTheCheckStopsTheWalkAtIt) {
    support::FixtureHome home;
    const std::string disk = make_disk(home);
    const std::string item = make_item(home, "Library/Caches/com.example");
    const std::string at = home.folder("Library/Caches/com.example/data/disk");
    const auto disk_before = support::tree_bytes(disk);
    const std::uint64_t went = support::allocated(item + "/keep.txt") + support::allocated(item + "/data/notes.txt");

    auto ran = support::with_bind_mounts({}, [&] {
        std::string mounted = "not mounted";
        clean::testing::set_between([&](const clean::Location&) { mounted = support::mount_now({disk, at}); });
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(home.home(), {}, {}), {{item, "com.example", "caches", 1}}, false,
                                  "immediate");
        clean::testing::set_between({});
        if (!mounted.empty()) return "mount failed: " + mounted;
        if (summary.skipped.empty()) return std::string("done");
        return summary.skipped[0].reason + " | " + std::to_string(summary.freed_bytes);
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, "Partly removed: " + clean::account::bytes_text(went) + " freed; it stopped at " + at +
                        ", where another disk is mounted, and the rest stays | " + std::to_string(went));
    EXPECT_EQ(support::tree_bytes(disk), disk_before);
    EXPECT_TRUE(support::present(at));
}

// A file that another disk's file is mounted over can be neither removed nor moved while it
// is: every route that removes or moves one entry refuses it up front with that sentence,
// rather than the system's "busy", and both files stay as they were.
TEST(MountedDisk, EveryRouteRefusesAFileThatIsAMountPoint) {
    struct Case {
        std::string what;
        std::string file;  // relative to the home folder
        std::string category;
        std::string method = "immediate";
    };
    const Case cases[] = {
        {"the green route", "Library/Caches/index.db", "caches"},
        {"the review's move", "Library/Caches/index.db", "caches", "trash"},
        {"the space map's move", "Downloads/index.db", "manual"},
        {"the space map's deletion", "Downloads/index.db", "manual_delete"},
        {"the Trash-item deletion", ".Trash/index.db", "trash"},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string other = home.file_outside("disk/index.db", 3'000);
        const auto other_bytes = support::bytes_of(other);
        const std::string file = home.text(c.file, "the home's own file");
        auto ran = support::with_bind_mounts({{other, file}}, [&] {
            support::FakeApp app;
            auto summary = clean::run(app, Tiers(home.home(), {}, {}), {{file, "index.db", c.category, 1}}, true, c.method);
            return (summary.skipped.empty() ? std::string("taken") : summary.skipped[0].reason) +
                   (support::bytes_of(file) == other_bytes ? "" : " | the mount changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();
        EXPECT_EQ(*ran, "Refused: another disk is mounted at " + file) << c.what;
        EXPECT_EQ(support::bytes_of(other), other_bytes) << c.what;
        EXPECT_EQ(support::bytes_of(file), "the home's own file") << c.what;
        EXPECT_EQ(support::names_in(home / ".Trash"), (c.category == "trash" ? std::vector<std::string>{"index.db"}
                                                                             : std::vector<std::string>{}))
            << c.what;
    }
}

// A move to the Trash would carry the disk into the Trash with the folder: every route that
// moves refuses it first, and nothing moves.
TEST(MountedDisk, NoMoveToTheTrashCarriesADiskWithIt) {
    struct Move {
        std::string what;
        CleanRequest request;
        std::string method;
    };
    for (const std::string& folder : {std::string("Library/Caches/com.example"), std::string("Downloads/Project")}) {
        support::FixtureHome home;
        const std::string disk = make_disk(home);
        const std::string item = make_item(home, folder);
        const std::string at = home.folder(folder + "/data/disk");
        const Move moves[] = {
            {"the space map's move", {item, "x", "manual", 1}, "immediate"},
            {"the review's move", {item, "x", folder.starts_with("Library") ? "caches" : "downloads", 1}, "trash"},
        };
        for (const auto& move : moves) {
            const auto disk_before = support::tree_bytes(disk);
            const auto item_before = support::tree_bytes(item);
            auto ran = support::with_bind_mounts({{disk, at}}, [&] {
                support::FakeApp app;
                auto summary = clean::run(app, Tiers(home.home(), {}, {}), {move.request}, false, move.method);
                auto moved = uninstall::trash_all(app, Tiers(home.home(), {}, {}), {{item, 1, ""}});
                return (summary.skipped.empty() ? std::string("moved") : summary.skipped[0].reason) + "|" +
                       (moved.skipped.empty() ? std::string("moved") : moved.skipped[0].reason);
            });
            if (!ran) GTEST_SKIP() << ran.error();
            EXPECT_EQ(*ran, refused(item, at) + "|" + refused(item, at)) << move.what << " of " << folder;
            EXPECT_EQ(support::tree_bytes(disk), disk_before) << move.what;
            EXPECT_EQ(support::tree_bytes(item), item_before) << move.what;
            EXPECT_TRUE(support::names_in(home / ".Trash").empty()) << move.what;
        }
    }
}

// The administrator's removal keeps to the Trash item's own disk: the plan never offers an
// item that holds another, the removal refuses it before anything is asked, and the command
// root would run cannot leave the file system it starts on.
TEST(MountedDisk, TheAdministratorRouteNeverOffersNorRunsOnAnItemThatHoldsADisk) {
    support::FixtureHome home;
    const std::string disk = make_disk(home);
    const std::string item = make_item(home, ".Trash/installer leftovers");
    const std::string at = home.folder(".Trash/installer leftovers/inner/disk");
    const std::string plain = home.file(".Trash/plain.zip", 8'000);
    const auto disk_before = support::tree_bytes(disk);
    const auto item_before = support::tree_bytes(item);
    support::FixtureOsascript osascript("approve");
    // Something in each belongs to another user, so the plan would offer both: only root can
    // give files away.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(lchown((item + "/keep.txt").c_str(), 502, 502), 0);
        ASSERT_EQ(lchown(plain.c_str(), 502, 502), 0);
    }

    auto ran = support::with_bind_mounts({{disk, at}}, [&] {
        auto plan = clean::admin_delete::plan_admin_delete({item, plain});
        auto removed = clean::admin_delete::delete_trash_items_as_admin({plain, item});
        std::string targets;
        for (const auto& target : plan.targets) targets += target + ";";
        return fmt::format("{}|{}", targets, removed ? std::to_string(*removed) : removed.error());
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, (root ? plain + ";" : std::string()) + "|" + refused(item, at));
    EXPECT_TRUE(osascript.calls().empty());
    EXPECT_EQ(support::tree_bytes(disk), disk_before);
    EXPECT_EQ(support::tree_bytes(item), item_before);
    EXPECT_TRUE(support::present(plain));
    EXPECT_TRUE(history().empty());

    // The command that would run: its removal stays on one file system.
    auto commands = scripts::trash_removal_commands({home / ".Trash", "1:2", home.tmp(), "1:3", "-", "1:4", "./plain.zip"});
    ASSERT_TRUE(commands);
    EXPECT_THAT(commands->front(), testing::HasSubstr("/bin/rm -rf --one-file-system -- "));
}

// The mount table fails to read while this lives.
struct UnreadableMountTable {
    explicit UnreadableMountTable(int error) { platform::testing::fail_mount_table_reads(error); }
    ~UnreadableMountTable() { platform::testing::fail_mount_table_reads(0); }
};

// Without the mount table nothing tells whether another disk is mounted inside a folder: no
// route moves it to the Trash, removes it or hands it to root then, and a file still goes.
TEST(MountedDisk, AFolderIsRefusedWhenTheMountTableCannotBeRead) {
    support::FixtureHome home;
    const std::string cache = make_item(home, "Library/Caches/com.example");
    const std::string project = make_item(home, "Downloads/Project");
    const std::string trashed = make_item(home, ".Trash/old folder");
    const std::string file = home.text("Downloads/notes.txt", "notes");
    auto trees = [&] {
        auto all = support::tree_bytes(cache);
        for (const auto& folder : {project, trashed})
            for (const auto& [name, bytes] : support::tree_bytes(folder)) all[folder + "/" + name] = bytes;
        return all;
    };
    const auto before = trees();
    support::FixtureOsascript osascript("approve");
    const Tiers tiers(home.home(), {}, {});
    auto unknown = [](const std::string& path) {
        return "Refused: can't tell whether another disk is mounted inside " + path + " (Input/output error (os error 5))";
    };

    UnreadableMountTable unreadable(EIO);
    support::FakeApp app;
    auto summary = clean::run(app, tiers,
                              {{cache, "com.example", "manual", 1},
                               {project, "Project", "downloads", 1},
                               {cache, "com.example", "caches", 1},
                               {trashed, "old folder", "trash", 1},
                               {file, "notes.txt", "downloads", 1}},
                              true, "immediate");
    auto uninstalled = uninstall::trash_all(app, tiers, {{project, 1, ""}});
    auto as_root = clean::admin_delete::delete_trash_items_as_admin({trashed});

    std::vector<std::string> reasons;
    for (const auto& skipped : summary.skipped) reasons.push_back(skipped.reason);
    EXPECT_THAT(reasons, ElementsAre(unknown(cache), unknown(project), unknown(cache), unknown(trashed)));
    ASSERT_EQ(uninstalled.skipped.size(), 1u);
    EXPECT_EQ(uninstalled.skipped[0].reason, unknown(project));
    ASSERT_FALSE(as_root);
    EXPECT_EQ(as_root.error(), unknown(trashed));
    EXPECT_EQ(trees(), before);
    EXPECT_THAT(support::names_in(home / ".Trash"), ElementsAre("notes.txt", "old folder"));
    EXPECT_EQ(support::bytes_of(home / ".Trash/notes.txt"), "notes");
    // Finder was asked to move the file alone; nothing was run as root.
    ASSERT_EQ(osascript.calls().size(), 1u);
    EXPECT_EQ(osascript.calls()[0].back(), file);
}

}  // namespace
