// What a clean counts for each item: the size the page measured, never more room than a file
// took on disk. A sparse disk image is listed by its length, yet moving or deleting it gives
// back only its blocks; a file with another name keeps them until its last name goes. The
// summary, the progress records and the history say that much.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "clean/clean.h"
#include "clean/log.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;
using support::present;

constexpr std::uint64_t LENGTH = 2ull << 30;

// A file of `length` bytes that holds no data blocks at all, as a fresh disk image does.
void sparse(const std::string& path, std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ::close(fd);
}

std::uint64_t room_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history()) out.push_back(fmt::format("{}|{}|{}", e.op, e.name, e.bytes));
    return out;
}

TEST(CountedBytes, ASparseImageCountsTheRoomItTookOnEveryRouteAndAFullFileItsRequest) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.folder("Downloads");
    home.folder("Movies");
    sparse(h + "/Downloads/moved.dmg", LENGTH);
    sparse(h + "/Downloads/deleted.dmg", LENGTH);
    home.file("Movies/clip.mov", 300'000, 'm');
    const std::uint64_t moved_room = room_of(h + "/Downloads/moved.dmg");
    const std::uint64_t deleted_room = room_of(h + "/Downloads/deleted.dmg");
    ASSERT_LT(moved_room + deleted_room, LENGTH / 1024) << "this file system keeps holes";

    // As Large Files sends them: each at its length, or the room it takes where that is more.
    const std::vector<CleanRequest> requests = {
        {h + "/Downloads/moved.dmg", "moved.dmg", "manual", LENGTH},
        {h + "/Downloads/deleted.dmg", "deleted.dmg", "manual_delete", LENGTH},
        {h + "/Movies/clip.mov", "clip.mov", "manual", 300'000},
    };
    support::FakeApp app;
    auto summary = clean::run(app, Tiers(h, {}, {}), requests, true, "immediate");

    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.trashed_bytes, moved_room + 300'000);
    EXPECT_EQ(summary.freed_bytes, deleted_room);
    std::vector<std::uint64_t> told;
    for (const auto& e : app.events())
        if (e.event == "clean://progress") told.push_back(e.payload.at("size").get<std::uint64_t>());
    EXPECT_EQ(told, (std::vector<std::uint64_t>{moved_room, deleted_room, 300'000}));
    EXPECT_EQ(history(), (std::vector<std::string>{
                             fmt::format("TRASH|moved.dmg|{}", moved_room),
                             fmt::format("FREE|deleted.dmg|{}", deleted_room),
                             "TRASH|clip.mov|300000",
                             fmt::format("DONE||{}", moved_room + deleted_room + 300'000),
                         }));

    // Each went as asked, whole.
    EXPECT_FALSE(present(h + "/Downloads/moved.dmg"));
    EXPECT_FALSE(present(h + "/Downloads/deleted.dmg"));
    EXPECT_FALSE(present(h + "/Movies/clip.mov"));
    struct stat in_trash {};
    ASSERT_EQ(::lstat((h + "/.Trash/moved.dmg").c_str(), &in_trash), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(in_trash.st_size), LENGTH);
    EXPECT_EQ(support::bytes_of(h + "/.Trash/clip.mov"), std::string(300'000, 'm'));
    EXPECT_FALSE(present(h + "/.Trash/deleted.dmg"));
}

// The page counts every name of a file; its blocks go only with the last of them. A name
// elsewhere keeps them; two names in one folder give them back once; two names in two
// requests of one job give them back with the second, and so do two entries of one folder's
// contents.
TEST(CountedBytes, AFileWithOtherNamesCountsItsBlocksOnlyWithTheLastOne) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.file("Library/Caches/com.kept/own", 5'000, 'o');
    home.file("Library/Caches/com.kept/shared", 7'000, 's');
    home.hard_link("Downloads/shared copy", "Library/Caches/com.kept/shared");
    home.file("Library/Caches/com.twice/x", 9'000);
    home.hard_link("Library/Caches/com.twice/deeper/y", "Library/Caches/com.twice/x");
    home.file("Library/Caches/com.first/z", 11'000);
    home.hard_link("Library/Caches/com.second/z", "Library/Caches/com.first/z");
    home.file("Library/Saved Application State/p", 13'000);
    home.hard_link("Library/Saved Application State/q", "Library/Saved Application State/p");
    const auto blocks = [&](std::string_view relative) { return support::allocated(home / relative); };
    const std::uint64_t own = blocks("Library/Caches/com.kept/own"), x = blocks("Library/Caches/com.twice/x"),
                        z = blocks("Library/Caches/com.first/z"), p = blocks("Library/Saved Application State/p");

    // As the page measures them: each name at its blocks.
    const auto request = [&](std::string_view name) {
        const std::string path = h + "/Library/Caches/" + std::string(name);
        return CleanRequest{path, std::string(name), "caches", support::allocated_tree(path)};
    };
    const std::string saved = h + "/Library/Saved Application State";
    const std::vector<CleanRequest> requests = {
        request("com.kept"),
        request("com.twice"),
        request("com.first"),
        request("com.second"),
        {saved + "/*", "Saved window states", "sandbox_caches", support::allocated_tree(saved), items::Kind::contents},
    };
    support::FakeApp app;
    auto summary = clean::run(app, Tiers(h, {}, {}), requests, false, "immediate");

    const std::vector<std::uint64_t> went = {own, x, 0, z, p};
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.freed_bytes, own + x + z + p);
    std::vector<std::uint64_t> told;
    for (const auto& e : app.events())
        if (e.event == "clean://progress") told.push_back(e.payload.at("size").get<std::uint64_t>());
    EXPECT_EQ(told, went);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < requests.size(); ++i) lines.push_back(fmt::format("FREE|{}|{}", requests[i].name, went[i]));
    lines.push_back(fmt::format("DONE||{}", own + x + z + p));
    EXPECT_EQ(history(), lines);

    // Every name in the job went; the one outside it keeps the file whole.
    EXPECT_EQ(support::bytes_of(h + "/Downloads/shared copy"), std::string(7'000, 's'));
    for (const char* gone : {"Library/Caches/com.kept", "Library/Caches/com.twice", "Library/Caches/com.first",
                             "Library/Caches/com.second"})
        EXPECT_FALSE(present(home / gone)) << gone;
    EXPECT_TRUE(support::names_in(saved).empty());
}

}  // namespace
