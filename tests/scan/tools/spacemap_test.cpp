#include "scan/tools/spacemap.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "clean/policy.h"
#include "core/paths.h"
#include "core/wire_path.h"
#include "fs/util.h"
#include "platform/mounts.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "sysbin.h"

namespace {

using safety::tiers::Tiers;
using scan::spacemap::SpaceEntry;
using support::allocated;

// The listing with the cleaning policy's locks, as the command table hands it.
std::expected<scan::spacemap::QuickList, std::string> quick_list(const Tiers& tiers, std::string_view folder) {
    // Passes the cleaning policy's locks so entries are locked by the same rules the command table
    // uses.
    return scan::spacemap::quick_list(tiers, folder, clean::policy::locks);
}

// Keeps listing order so tests can check the sort.
std::vector<std::string> names(const std::vector<SpaceEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.name);
    return out;
}

// What find counts below a folder: 512-byte blocks of every regular file name, no link followed.
std::uint64_t find_bytes(const std::string& folder) {
    // GNU find's %b prints allocated 512-byte blocks for each regular-file name. A file with two
    // names inside the folder is therefore counted twice, which is the measure the space map must
    // match.
    auto output = sysbin::run(sysbin::Command{"/usr/bin/find", {folder, "-type", "f", "-printf", "%b\n"}});
    // A failed run is recorded, and the function then returns 0.
    EXPECT_TRUE(output && output->success()) << folder << (output ? output->err : output.error());
    std::uint64_t blocks = 0;
    if (!output) return 0;
    // strtoull stops at each newline. The cursor then jumps past it, or to the end when no newline
    // remains.
    for (std::size_t at = 0; at < output->out.size();) {
        blocks += std::strtoull(output->out.c_str() + at, nullptr, 10);
        auto end = output->out.find('\n', at);
        at = end == std::string::npos ? output->out.size() : end + 1;
    }
    // Converts the block count to bytes.
    return blocks * 512;
}

// `depth` nested folders below `root`, each holding a small file; built by descriptors, as
// the path is far longer than PATH_MAX.
void nest(const std::string& root, int depth) {
    // Each level is made relative to the descriptor of the one above, so no call ever needs the
    // full path. Only one directory descriptor stays open, because the parent is closed as soon as
    // the child is opened.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        // A 4-byte file goes at levels 0, 1000, 2000 and so on; for 10,000 levels that is ten
        // files.
        if (level % 1000 == 0) {
            int file = openat(fd, "f", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(write(file, "data", 4), 4);
            close(file);
        }
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    close(fd);
}

// Files come first by allocated size, largest first, with ties by byte order of name. So "big" (1
// MiB) is followed by "A", then "b": both are 4096, and 'A' sorts below 'b'. Folders follow with
// size 0, sorted by name, and the link to zeta counts as a folder. The Finder file, empty files,
// file links, broken links and the pipe never appear.
TEST(SpaceMap, ListsFilesLargestFirstThenFoldersByNameAndDropsWhatTakesNoRoom) {
    support::FixtureHome home;
    const std::string dir = home.folder("Projects/room");
    home.file("Projects/room/b", 4096);
    home.file("Projects/room/A", 4096);
    home.file("Projects/room/big", 1 << 20);
    home.folder("Projects/room/zeta");
    home.file("Projects/room/Alpha/inside", 10'000);
    home.symlink("Projects/room/linked", "zeta");
    // Never listed: the Finder file, empty files, links to files, broken links, a pipe.
    home.file("Projects/room/.DS_Store", 8192);
    home.file("Projects/room/empty", 0);
    home.symlink("Projects/room/to-big", "big");
    home.symlink("Projects/room/broken", "nowhere");
    home.fifo("Projects/room/pipe");

    auto listed = quick_list(Tiers(home.home(), {}, {}), dir);
    ASSERT_TRUE(listed.has_value()) << listed.error();
    const auto& entries = listed->listing.entries;
    EXPECT_EQ(names(entries), (std::vector<std::string>{"big", "A", "b", "Alpha", "linked", "zeta"}));
    EXPECT_EQ(listed->listing.path, dir);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.path, dir + "/" + entry.name);
        // Only folders wait to be measured, so sizing tracks is_dir.
        EXPECT_EQ(entry.is_dir, entry.sizing) << entry.name;
        EXPECT_EQ(entry.size, entry.is_dir ? 0 : allocated(entry.path)) << entry.name;
        EXPECT_FALSE(entry.locked) << entry.name;
        EXPECT_EQ(entry.info, "") << entry.name;
    }
    EXPECT_TRUE(entries[3].is_dir && entries[4].is_dir && entries[5].is_dir);
    // Folders are measured in directory-reading order, not listing order.
    std::vector<std::string> folders_read;
    // The raw directory order is the reference for the order in which folders are handed to
    // measurement.
    auto read = scan::fs_util::children(dir);
    ASSERT_TRUE(read.has_value());
    for (const auto& child : *read) {
        if (child.ends_with("/Alpha") || child.ends_with("/linked") || child.ends_with("/zeta"))
            folders_read.push_back(child);
    }
    EXPECT_EQ(listed->folders, folders_read);

    // Pins the JSON key order and the default empty lock, info and link-target strings.
    EXPECT_EQ(Json(entries[0]).dump(), R"({"path":")" + dir +
                                           R"(/big","name":"big","size":1048576,"is_dir":false,"sizing":false,)"
                                           R"("locked":false,"lock":"","info":"","linked_to":""})");
}

// A link to a folder says where it leads: the folder it reaches, with no link on the way;
// nothing else says anything of the kind.
TEST(SpaceMap, ALinkToAFolderCarriesWhereItLeads) {
    // A chain of links (hop to Documents to away), or a link through a linked folder, resolves to
    // the canonical folder. A plain folder and a file carry "". to-file is absent from the map
    // because links to files are not listed.
    support::FixtureHome home;
    const std::string room = home.folder("Projects/room");
    const std::string away = home.folder("Elsewhere/Docs/inner");
    home.symlink("Projects/room/Documents", away);
    home.symlink("Projects/room/hop", "Documents");
    home.symlink("Elsewhere/Short", "Docs");
    home.symlink("Projects/room/through", home / "Elsewhere/Short/inner");
    home.folder("Projects/room/plain");
    home.file("Projects/room/file", 4096);
    home.symlink("Projects/room/to-file", "file");

    auto listed = quick_list(Tiers(home.home(), {}, {}), room);
    ASSERT_TRUE(listed.has_value()) << listed.error();
    // canonical also resolves any link in the temporary folder's own path, so it matches what the
    // listing reports.
    const std::string real = std::filesystem::canonical(away).string();
    std::map<std::string, std::string> leads;
    for (const auto& entry : listed->listing.entries) leads[entry.name] = entry.linked_to;
    EXPECT_EQ(leads, (std::map<std::string, std::string>{
                         {"Documents", real}, {"hop", real}, {"through", real}, {"plain", ""}, {"file", ""}}));
}

// A folder large enough that its entries are looked at on the walking pool: the same rules
// hold for every entry, and the order is the same as for a small folder.
TEST(SpaceMap, ALargeFolderIsListedByTheSameRules) {
    // 7919 shares no factor with 3000, so i*7919%3000 visits each of n0..n2999 once, in an order
    // unlike name order. The sizes 4096×1 to 4 repeat, which forces many size ties onto the name
    // rule.
    support::FixtureHome home;
    const std::string dir = home.folder("Downloads/many");
    std::vector<std::string> expected_files, expected_folders;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "n" + std::to_string(i * 7919 % 3000);
        switch (i % 6) {
            case 0: home.file("Downloads/many/" + name, 0); break;  // takes no room
            case 1: home.folder("Downloads/many/" + name); expected_folders.push_back(name); break;
            case 2: home.symlink("Downloads/many/" + name, "n1"); break;  // a link to a file
            default: home.file("Downloads/many/" + name, 4096 * (i % 4 + 1)); expected_files.push_back(name);
        }
    }
    // A link to a folder is listed as a folder, so it joins the expected folders.
    home.symlink("Downloads/many/to-folder", dir + "/" + expected_folders.front());
    expected_folders.push_back("to-folder");

    auto listed = quick_list(Tiers(home.home(), {}, {}), dir);
    ASSERT_TRUE(listed.has_value()) << listed.error();
    const auto& entries = listed->listing.entries;
    ASSERT_EQ(entries.size(), expected_files.size() + expected_folders.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SpaceEntry& entry = entries[i];
        EXPECT_EQ(entry.size, entry.is_dir ? 0 : allocated(entry.path)) << entry.name;
        if (i == 0) continue;
        const SpaceEntry& before = entries[i - 1];
        // Each pair must be strictly ordered: larger first, or the same size with the smaller
        // name. The zero-sized folders therefore end the list in name order.
        EXPECT_TRUE(before.size > entry.size || (before.size == entry.size && before.name < entry.name))
            << before.name << " before " << entry.name;
    }
    std::vector<std::string> folders;
    for (const auto& entry : entries) {
        if (entry.is_dir) folders.push_back(entry.name);
    }
    std::sort(expected_folders.begin(), expected_folders.end());
    EXPECT_EQ(folders, expected_folders);
    // Measured in reading order.
    std::vector<std::string> folders_read;
    const auto children = scan::fs_util::children(dir);
    ASSERT_TRUE(children.has_value());
    for (const auto& child : *children) {
        // Strips the folder and its slash, leaving the bare name for the binary search.
        const std::string name = child.substr(dir.size() + 1);
        if (std::binary_search(expected_folders.begin(), expected_folders.end(), name)) folders_read.push_back(child);
    }
    EXPECT_EQ(listed->folders, folders_read);
}

// Only entries that are not listed make up this folder, so there is nothing to list and nothing to
// measure.
TEST(SpaceMap, AFolderWithNothingWorthListingGivesNoEntriesAndNothingToMeasure) {
    support::FixtureHome home;
    const std::string dir = home.folder("Projects/bare");
    home.file("Projects/bare/.DS_Store", 6000);
    home.file("Projects/bare/zero", 0);
    auto listed = quick_list(Tiers(home.home(), {}, {}), dir);
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->listing.entries.empty());
    EXPECT_TRUE(listed->folders.empty());
    support::FakeApp app;
    // Measuring an empty list sends no event at all.
    scan::spacemap::measure_folders(app, listed->folders);
    EXPECT_TRUE(app.events().empty());
    EXPECT_EQ(Json(listed->listing).dump(), R"({"path":")" + dir + R"(","entries":[]})");
}

// The requested path is echoed unchanged, whether it has a trailing slash, goes through a link or
// has a doubled slash. A slash is added before each name only when the path does not already end
// in one.
TEST(SpaceMap, KeepsThePathAsGivenAndJoinsNamesToIt) {
    support::FixtureHome home;
    const std::string dir = home.folder("Projects/kept");
    home.file("Projects/kept/file", 5000);
    home.folder("Projects/kept/sub");
    home.symlink("Projects/via", dir);
    const Tiers tiers(home.home(), {}, {});
    for (const std::string& given : {dir + "/", home / "Projects/via", home / "Projects//kept"}) {
        auto listed = quick_list(tiers, given);
        ASSERT_TRUE(listed.has_value()) << given;
        EXPECT_EQ(listed->listing.path, given);
        std::string prefix = given.ends_with('/') ? given : given + "/";
        ASSERT_EQ(listed->listing.entries.size(), 2u) << given;
        EXPECT_EQ(listed->listing.entries[0].path, prefix + "file");
        EXPECT_EQ(listed->listing.entries[1].path, prefix + "sub");
        EXPECT_EQ(listed->folders, std::vector<std::string>{prefix + "sub"});
    }
}

// Root is needed so the child can drop to a user whom the 0700 folder refuses. Each failure reason
// has its own wording: absence, the OS error text with its number, or permission.
TEST(SpaceMap, FolderThatCannotBeListedFailsWithTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the child must drop to a user the folder refuses";
    support::FixtureHome home;
    const std::string file = home.file("Projects/plain", 10);
    const std::string locked = home.folder("Projects/closed");
    home.file("Projects/closed/inside", 100);
    ASSERT_EQ(chmod(locked.c_str(), 0700), 0);
    // Lets the dropped user pass through Projects, so the refusal comes only from the closed
    // folder's mode.
    support::open_path_to_others(home / "Projects");
    const Tiers tiers(home.home(), {}, {});

    auto missing = quick_list(tiers, home / "Projects/none");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Couldn't read " + home / "Projects/none" + ": not present on this Mac");
    auto not_folder = quick_list(tiers, file);
    ASSERT_FALSE(not_folder.has_value());
    EXPECT_EQ(not_folder.error(), "Couldn't read " + file + ": Not a directory (os error 20)");
    std::string refused = support::in_child(
        [&] {
            auto listed = quick_list(tiers, locked);
            return listed ? std::string("listed") : listed.error();
        },
        true);
    EXPECT_EQ(refused, "Couldn't read " + locked + ": macOS denied permission");
}

// Part of a folder is not the folder: a listing that breaks off says why instead of showing
// what it read so far, and the next listing is whole again.
TEST(SpaceMap, AListingThatBreaksOffAnswersWhyInsteadOfAShortList) {
    // While `broken` lives, reading the folder fails with EIO, and the whole listing fails instead
    // of returning the entries read so far. Once it goes out of scope, a new listing returns all
    // five entries.
    support::FixtureHome home;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) home.file(std::string("Projects/") + name, 4096);
    home.file("Projects/sub/inside", 4096);
    const Tiers tiers(home.home(), {}, {});
    {
        support::BrokenListings broken(2, EIO);
        auto listed = quick_list(tiers, home / "Projects");
        ASSERT_FALSE(listed.has_value());
        EXPECT_EQ(listed.error(), "Couldn't read " + home / "Projects" + ": Input/output error (os error 5)");
    }
    auto whole = quick_list(tiers, home / "Projects");
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_THAT(names(whole->listing.entries), testing::UnorderedElementsAre("a.bin", "b.bin", "c.bin", "d.bin", "sub"));
    // Shows that the failed listing left the folder's contents untouched.
    EXPECT_EQ(support::names_in(home / "Projects").size(), 5u);
}

// Entries inside Music take Music's description even two levels down. A folder protected in Tiers
// shows as locked without a description. Going through ".." locks every entry, including the
// unprotected one.
TEST(SpaceMap, EntriesCarryTheirLockAndThePlaceTheyLieIn) {
    support::FixtureHome home;
    home.file("Music/Band/song.m4a", 9000);
    home.folder("Music/Band/Live");
    home.folder("Projects/keep");
    home.folder("Projects/loose");
    const Tiers tiers(home.home(), {home / "Projects/keep"}, {});
    const std::string music = tiers.describe(home / "Music");
    ASSERT_FALSE(music.empty());

    auto band = quick_list(tiers, home / "Music/Band");
    ASSERT_TRUE(band.has_value());
    ASSERT_EQ(band->listing.entries.size(), 2u);
    for (const auto& entry : band->listing.entries) {
        EXPECT_EQ(entry.info, music) << entry.name;
        EXPECT_FALSE(entry.locked) << entry.name;
    }
    auto projects = quick_list(tiers, home / "Projects");
    ASSERT_TRUE(projects.has_value());
    std::map<std::string, bool> locked;
    for (const auto& entry : projects->listing.entries) {
        locked[entry.name] = entry.locked;
        EXPECT_EQ(entry.info, "");
    }
    EXPECT_EQ(locked, (std::map<std::string, bool>{{"keep", true}, {"loose", false}}));
    // A path through ".." is never trusted.
    auto round = quick_list(tiers, home / "Projects/../Projects");
    ASSERT_TRUE(round.has_value());
    for (const auto& entry : round->listing.entries) EXPECT_TRUE(entry.locked) << entry.path;
}

// In the Library each entry is told by its kind: the Library's own sentence is the Library's.
TEST(SpaceMap, EntriesOfTheLibraryAreToldByTheirKind) {
    // Descriptions come from what an entry is, not from the folder being listed. Caches and a
    // cache folder deep in Application Support get the cache sentence, and the iCloud folders get
    // theirs. Preferences and Application Support get none.
    support::FixtureHome home;
    home.file("Library/Caches/com.example.app/blob", 4096);
    home.file("Library/Preferences/com.example.app.plist", 4096);
    home.folder("Library/Mobile Documents/com~apple~CloudDocs");
    home.folder("Library/Application Support/Example/GPUCache");
    home.folder("Library/Application Support/Example/Profiles");
    const Tiers tiers(home.home(), {}, {});
    const std::string cache = "Files an app keeps to be faster; it rebuilds them";
    // An empty folder argument lists the home itself.
    auto info = [&](const std::string& folder) {
        std::map<std::string, std::string> out;
        auto listed = quick_list(tiers, folder.empty() ? home.home() : home / folder);
        EXPECT_TRUE(listed.has_value()) << folder;
        if (listed) {
            for (const auto& entry : listed->listing.entries) out[entry.name] = entry.info;
        }
        return out;
    };
    EXPECT_EQ(info("")["Library"], tiers.describe(home / "Library"));
    EXPECT_THAT(info("")["Library"], testing::StartsWith("Where every app keeps its settings"));
    const auto library = info("Library");
    EXPECT_EQ(library.at("Caches"), cache);
    EXPECT_EQ(library.at("Mobile Documents"), "Files kept in step with iCloud Drive");
    EXPECT_EQ(library.at("Preferences"), "");
    EXPECT_EQ(library.at("Application Support"), "");
    EXPECT_EQ(info("Library/Caches").at("com.example.app"), cache);
    EXPECT_EQ(info("Library/Mobile Documents").at("com~apple~CloudDocs"), "Files kept in step with iCloud Drive");
    EXPECT_EQ(info("Library/Application Support/Example"),
              (std::map<std::string, std::string>{{"GPUCache", cache}, {"Profiles", ""}}));
}

// What no route may remove is never offered: the Trash folder itself (its contents go through
// the Trash screen), and the running system's own folders at the top of the start-up volume.
TEST(SpaceMap, TheTrashFolderAndTheSystemsOwnFoldersAreLocked) {
    // The Trash folder is locked in the home listing with or without a trailing slash, but entries
    // inside it are not. At "/", the system folders are always locked.
    support::FixtureHome home;
    home.file(".Trash/old.zip", 9000);
    home.file("Downloads/new.zip", 9000);
    const Tiers tiers(home.home(), {}, {});
    for (const std::string& folder : {home.home(), home.home() + "/"}) {
        auto listed = quick_list(tiers, folder);
        ASSERT_TRUE(listed.has_value());
        std::map<std::string, bool> locked;
        for (const auto& entry : listed->listing.entries) locked[entry.name] = entry.locked;
        EXPECT_TRUE(locked.at(".Trash")) << folder;
        EXPECT_FALSE(locked.at("Downloads")) << folder;
    }
    auto trash = quick_list(tiers, home / ".Trash");
    ASSERT_TRUE(trash.has_value());
    ASSERT_EQ(trash->listing.entries.size(), 1u);
    EXPECT_FALSE(trash->listing.entries[0].locked);

    auto root = quick_list(tiers, "/");
    ASSERT_TRUE(root.has_value());
    const std::set<std::string> systems = {"usr",  "etc", "var", "proc", "sys", "dev", "boot",
                                           "root", "run", "bin", "sbin", "srv", "lib", "lib64"};
    // The users' places are locked only where a clean would refuse them anyway: holding the
    // home folder (the test's lies in the temporary folder) or another disk mounted inside.
    const std::set<std::string> users = {"home", "tmp", "mnt", "media"};
    for (const auto& entry : root->listing.entries) {
        if (systems.contains(entry.name)) {
            EXPECT_TRUE(entry.locked) << entry.path;
        }
        if (users.contains(entry.name)) {
            // A failed mount lookup is treated as no mounts, so only the home check can lock the
            // entry.
            const bool refused = paths::contains(entry.path, home.home()) ||
                                 !platform::mounts_at_or_below(entry.path).value_or(std::vector<std::string>{}).empty();
            EXPECT_EQ(entry.locked, refused) << entry.path;
        }
    }
}

// The tree mixes hard links, a sparse file, link loops, a 10,000-level nest and a link to a
// folder, giving six folder entries. Sizes arrive as events after list_space returns, so the test
// waits up to 120 seconds for one event per folder.
TEST(SpaceMap, EachFolderIsMeasuredOnceAsFindCountsIt) {
    support::FixtureHome home;
    const std::string dir = home.folder("Projects/tree");
    home.file("Projects/tree/hard/original", 50'000);
    home.hard_link("Projects/tree/hard/second", "Projects/tree/hard/original");
    home.hard_link("Projects/tree/other/third", "Projects/tree/hard/original");
    home.sparse("Projects/tree/sparse/disk.img", 256 << 20);
    home.file("Projects/tree/loop/a/file", 3000);
    home.symlink("Projects/tree/loop/a/back", "..");
    home.symlink("Projects/tree/loop/self", ".");
    home.symlink("Projects/tree/loop/out", home.home());
    home.folder("Projects/tree/deep");
    nest(dir + "/deep", 10'000);
    home.symlink("Projects/tree/to-hard", dir + "/hard");

    support::FakeApp app;
    auto listing = scan::spacemap::list_space(app, dir, clean::policy::locks);
    ASSERT_TRUE(listing.has_value()) << listing.error();
    std::vector<std::string> folders;
    for (const auto& entry : listing->entries) {
        if (entry.is_dir) folders.push_back(entry.path);
    }
    ASSERT_EQ(folders.size(), 6u);
    ASSERT_TRUE(app.wait_for(scan::spacemap::SIZE_EVENT, folders.size(), 120'000));

    std::map<std::string, std::uint64_t> sizes;
    for (const auto& event : app.events()) {
        // Each event carries exactly a path and a size.
        ASSERT_EQ(event.event, "space://size");
        ASSERT_EQ(event.payload.size(), 2u);
        EXPECT_TRUE(sizes.emplace(event.payload.at("path"), event.payload.at("size")).second)
            << "measured twice: " << event.payload.dump();
    }
    ASSERT_EQ(sizes.size(), folders.size());
    for (const auto& folder : folders) {
        ASSERT_TRUE(sizes.contains(folder)) << folder;
        // A link to a folder is measured as the link itself, never by following it.
        if (folder.ends_with("/to-hard")) {
            EXPECT_EQ(sizes[folder], allocated(folder)) << "the link itself, not what it leads to";
        } else {
            EXPECT_EQ(sizes[folder], find_bytes(folder)) << folder;
        }
    }
    // hard holds two names for one inode, and each name is counted, matching find.
    EXPECT_EQ(sizes[dir + "/hard"], 2 * allocated(dir + "/hard/original"));
    // Only allocated blocks count, so a 256 MiB sparse file measures under 1 MiB.
    EXPECT_LT(sizes[dir + "/sparse"], 1u << 20);
    EXPECT_GT(sizes[dir + "/deep"], 0u);
    // Nothing more follows the last folder.
    EXPECT_FALSE(app.wait_for(scan::spacemap::SIZE_EVENT, folders.size() + 1, 300));
}

// A name with byte 0xE9 is shown with the replacement character. Its path is sent wire-encoded,
// and it is still measured through its real bytes, since the size matches the file inside.
TEST(SpaceMap, NamesThatAreNotUtf8AreShownReplacedAndSentAndMeasuredByTheirOwnBytes) {
    support::FixtureHome home;
    const std::string dir = home.folder("Projects/odd");
    home.file("Projects/odd/caf\xe9/inside", 30'000);
    auto listed = quick_list(Tiers(home.home(), {}, {}), dir);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->listing.entries.size(), 1u);
    EXPECT_EQ(listed->listing.entries[0].name, "caf\uFFFD");
    EXPECT_EQ(Json(listed->listing.entries[0]).at("path"), wire::encode(dir + "/caf\xe9"));
    support::FakeApp app;
    scan::spacemap::measure_folders(app, listed->folders);
    ASSERT_EQ(app.events().size(), 1u);
    EXPECT_EQ(app.events()[0].payload,
              (Json{{"path", wire::encode(dir + "/caf\xe9")}, {"size", allocated(dir + "/caf\xe9/inside")}}));
}

// Events follow the order given, not name or size order. A folder that has vanished reports 0. A
// folder replaced by a link to a 2 MiB cache is measured as the link alone, which stays under 1
// MiB.
TEST(SpaceMap, MeasuresInTheOrderGivenAndReportsVanishedFoldersAsEmpty) {
    support::FixtureHome home;
    home.file("Projects/one/f", 20'000);
    home.file("Projects/two/f", 40'000);
    home.file("Projects/swapped/f", 60'000);
    home.file("Library/Caches/big/blob", 2 << 20);
    const std::vector<std::string> folders = {home / "Projects/two", home / "Projects/gone", home / "Projects/one",
                                              home / "Projects/swapped"};
    // Listed as a folder, then replaced by a link to a much larger one before it is measured.
    std::filesystem::remove_all(folders[3]);
    home.symlink("Projects/swapped", home / "Library/Caches/big");
    support::FakeApp app;
    scan::spacemap::measure_folders(app, folders);
    auto events = app.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].payload, (Json{{"path", folders[0]}, {"size", allocated(folders[0] + "/f")}}));
    EXPECT_EQ(events[1].payload, (Json{{"path", folders[1]}, {"size", 0}}));
    EXPECT_EQ(events[2].payload, (Json{{"path", folders[2]}, {"size", allocated(folders[2] + "/f")}}));
    EXPECT_EQ(events[3].payload, (Json{{"path", folders[3]}, {"size", allocated(folders[3])}}));
    EXPECT_LT(allocated(folders[3]), 1u << 20);
}

// Home comes first as "Home", then "/" as "Macintosh HD", then each folder or folder link inside
// the volumes folder, named by its entry. The stray file and the broken link are dropped.
TEST(SpaceRoots, HomeThenTheStartUpVolumeThenTheFoldersOfVolumes) {
    support::FixtureHome home;
    const std::string volumes = home.folder("Projects/Volumes");
    home.folder("Projects/Volumes/External");
    home.symlink("Projects/Volumes/Macintosh HD", "/");
    home.file("Projects/Volumes/stray-file", 100);
    home.symlink("Projects/Volumes/broken", "nowhere");

    auto roots = scan::spacemap::space_roots(home.home(), volumes);
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[0], (scan::spacemap::SpaceRoot{home.home(), "Home"}));
    EXPECT_EQ(roots[1], (scan::spacemap::SpaceRoot{"/", "Macintosh HD"}));
    std::vector<scan::spacemap::SpaceRoot> rest(roots.begin() + 2, roots.end());
    EXPECT_THAT(rest, testing::UnorderedElementsAre(
                          scan::spacemap::SpaceRoot{volumes + "/External", "External"},
                          scan::spacemap::SpaceRoot{volumes + "/Macintosh HD", "Macintosh HD"}));

    // With no home, its path is empty. A volumes folder that does not exist adds nothing.
    EXPECT_EQ(scan::spacemap::space_roots(std::nullopt, home / "none"),
              (std::vector<scan::spacemap::SpaceRoot>{{"", "Home"}, {"/", "Macintosh HD"}}));
    EXPECT_EQ(Json(roots[1]).dump(), R"({"path":"/","name":"Macintosh HD"})");
    // Without arguments, the home is the fixture's home.
    EXPECT_EQ(scan::spacemap::space_roots().front().path, home.home());
}

}  // namespace
