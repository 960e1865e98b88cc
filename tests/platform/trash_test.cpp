/*
 * Tests that platform::move_to_trash moves an entry into the home's .Trash under a fresh name when
 * its own name is taken. They also check that it creates the Trash with owner-only permissions
 * when there is none, refuses a Trash that is a symbolic link, and refuses names that are not a
 * single entry. The local helper opens the entry's parent folder and hands that descriptor, the
 * bare name and the full path to the platform call as a TrashItem. FixtureHome supplies the home
 * folder, and its text, folder and symlink helpers lay out each case.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/files.h"
#include "support/fixture_home.h"

namespace {

using support::bytes_of;

// The entry moved from its folder, held open here as the program's own callers hold it.
std::expected<std::string, std::string> move_to_trash(const std::string& path) {
    std::filesystem::path where(path);
    // A path ending in "/" has an empty filename, so "Downloads/folder/" is first cut to
    // "Downloads/folder", whose filename is "folder".
    if (!where.has_filename()) where = where.parent_path();
    // If open fails the descriptor is -1; it is still passed on, so the platform call sees the
    // failure itself.
    int folder = open(where.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string name = where.filename().string();
    auto moved = platform::move_to_trash(platform::TrashItem{folder, name, path});
    // The descriptor is closed whether the move succeeded or not, and only when open gave a valid
    // one.
    if (folder >= 0) close(folder);
    return moved;
}

TEST(TrashLayer, NeverReplacesWhatIsThere) {
    support::FixtureHome home;
    const std::string h = home.home();
    struct Case {
        std::string name, second, third;
    };
    // The number goes before the last dot only, so "archive.tar.gz" becomes "archive.tar 2.gz"; a
    // leading-dot name like ".DS_Store" and a name without a dot get it at the end.
    const Case cases[] = {
        {"report.pdf", "report 2.pdf", "report 3.pdf"},
        {"Foo.app", "Foo 2.app", "Foo 3.app"},
        {"archive.tar.gz", "archive.tar 2.gz", "archive.tar 3.gz"},
        {".DS_Store", ".DS_Store 2", ".DS_Store 3"},
        {"plain", "plain 2", "plain 3"},
    };
    for (const auto& c : cases) {
        // Each of the three folders holds a file of the same name whose contents are the folder's
        // own name, so bytes_of later shows which move landed under which Trash name.
        for (const char* from : {"Downloads", "Movies", "Music"}) home.text(std::string(from) + "/" + c.name, from);
        EXPECT_EQ(move_to_trash(h + "/Downloads/" + c.name), h + "/.Trash/" + c.name);
        EXPECT_EQ(move_to_trash(h + "/Movies/" + c.name), h + "/.Trash/" + c.second);
        EXPECT_EQ(move_to_trash(h + "/Music/" + c.name), h + "/.Trash/" + c.third);
        // Reading the contents back proves the second and third moves did not overwrite the first
        // file.
        EXPECT_EQ(bytes_of(h + "/.Trash/" + c.name), "Downloads");
        EXPECT_EQ(bytes_of(h + "/.Trash/" + c.second), "Movies");
        EXPECT_EQ(bytes_of(h + "/.Trash/" + c.third), "Music");
    }
}

TEST(TrashLayer, MakesAPrivateTrashAndRefusesALinkedOne) {
    support::FixtureHome home;
    const std::string h = home.home();
    // With the Trash removed, the first move has to create it.
    std::filesystem::remove(h + "/.Trash");
    home.text("Downloads/a", "a");
    home.folder("Downloads/folder/inside");
    ASSERT_TRUE(move_to_trash(h + "/Downloads/a"));
    // The trailing slash goes through the helper's parent_path branch, and the folder moves with
    // its contents.
    ASSERT_TRUE(move_to_trash(h + "/Downloads/folder/"));
    struct stat status {};
    ASSERT_EQ(lstat((h + "/.Trash").c_str(), &status), 0);
    // Only the permission bits are compared: the created Trash must be 0700, readable by its owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_THAT(support::names_in(h + "/.Trash"), testing::ElementsAre("a", "folder"));

    // The real Trash moves aside and a symbolic link named .Trash points at it. The move must
    // fail, leaving both the source file and the link's target untouched.
    std::filesystem::rename(h + "/.Trash", h + "/Elsewhere");
    home.symlink(".Trash", h + "/Elsewhere");
    home.text("Downloads/b", "b");
    auto refused = move_to_trash(h + "/Downloads/b");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Couldn't move " + h + "/Downloads/b to the Trash: the Trash is not a real folder");
    EXPECT_EQ(bytes_of(h + "/Downloads/b"), "b");
    EXPECT_THAT(support::names_in(h + "/Elsewhere"), testing::ElementsAre("a", "folder"));

    int downloads = open((h + "/Downloads").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // None of these is a single entry name: empty, ".", "..", a name with a slash, and "b"
    // followed by a NUL. std::string(1, '\0') keeps the NUL, which a plain literal would drop.
    // Each gets the same "it has no name" error.
    for (const std::string& bad : {std::string(""), std::string("."), std::string(".."), std::string("b/c"),
                                   std::string("b") + std::string(1, '\0')}) {
        auto answer = platform::move_to_trash(platform::TrashItem{downloads, bad, h + "/Downloads/b"});
        ASSERT_FALSE(answer) << bad;
        EXPECT_EQ(answer.error(), "Couldn't move " + h + "/Downloads/b to the Trash: it has no name");
    }
    close(downloads);
    EXPECT_EQ(bytes_of(h + "/Downloads/b"), "b");
}

}  // namespace
