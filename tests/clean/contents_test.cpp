// Emptying a folder named by a path ending "/*", on a fixture home.
#include "clean/contents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tiers;

constexpr std::string_view QUICKLOOK = "com.apple.quicklook.ThumbnailsAgent";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

clean::removal::Removed clean_contents(const Tiers& tiers, const std::string& path) {
    const clean::Ground ground(tiers);
    return clean::contents::clean_contents(ground, clean::locate(ground, path));
}

// A file anywhere below the test's root (the per-user cache folder lies outside the home).
std::string file_at(const std::string& path, std::uint64_t bytes) {
    fs::create_directories(fs::path(path).parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    std::string chunk(static_cast<std::size_t>(bytes), 'q');
    EXPECT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    close(fd);
    return path;
}

// getconf as macOS answers it: the per-user cache folder with a trailing separator.
struct Getconf {
    support::FixtureTool tool{"getconf"};
    std::string cache_dir;
    explicit Getconf(const support::TempHome& home) : cache_dir(home.tmp() + "/folders/zz/T9x/C") {
        fs::create_directories(cache_dir);
        tool.set_stdout(cache_dir + "/\n");
    }
    std::string quicklook() const { return cache_dir + "/" + std::string(QUICKLOOK); }
};

TEST(CleanContents, RefusesWhatIsNotAnAbsoluteContentsPattern) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string saved = home / "Library/Saved Application State";
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", 10);
    const std::string refused[] = {saved, saved + "/", "*", "/*x", "", "relative/*", std::string("/tmp\0/*", 7)};
    for (const auto& path : refused) {
        EXPECT_EQ(message(clean_contents(tiers, path)), "Refused: " + path + " is not a contents pattern") << path;
    }
    EXPECT_EQ(message(clean_contents(tiers, "/*")), "Refused: /* is not a contents pattern");
    EXPECT_EQ(message(clean_contents(tiers, home / "Library/Nothing/*")),
              "Couldn't read " + (home / "Library/Nothing") + ": not present on this Mac");
    EXPECT_TRUE(exists(saved + "/com.a.savedState/windows.plist"));
}

TEST(CleanContents, EmptiesAGreenFolderAndKeepsTheFolder) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string saved = home / "Library/Saved Application State";
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", 10);
    home.file("Library/Saved Application State/com.b.savedState/data.data", 10);
    home.symlink("Library/Saved Application State/link", home.folder("Documents/kept"));
    home.file("Documents/kept/file", 10);
    EXPECT_EQ(message(clean_contents(tiers, saved + "/*")), "success");
    EXPECT_TRUE(fs::is_directory(saved));
    EXPECT_TRUE(fs::is_empty(saved));
    EXPECT_TRUE(exists(home / "Documents/kept/file"));
}

TEST(CleanContents, AFolderReachedThroughALinkIsNotEmptied) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    fs::remove(home / "Library/Saved Application State");
    const std::string pattern = home / "Library/Saved Application State/*";
    home.file("Documents/work/report.txt", 10);
    home.file("Projects/work/notes.txt", 10);

    // Into protected data: refused as what it really is.
    home.symlink("Library/Saved Application State", home.folder("Documents/work"));
    EXPECT_EQ(message(clean_contents(tiers, pattern)), "Refused: " + pattern + " is protected");
    // Anywhere else: refused all the same, its entries never judged by the folder's name.
    fs::remove(home / "Library/Saved Application State");
    home.symlink("Library/Saved Application State", home / "Projects/work");
    EXPECT_EQ(message(clean_contents(tiers, pattern)), "Refused: " + pattern + " is reached through a link");
    EXPECT_TRUE(exists(home / "Documents/work/report.txt"));
    EXPECT_TRUE(exists(home / "Projects/work/notes.txt"));
}

TEST(CleanContents, OnlyTheQuickLookFolderMacOSNamesNowSkipsTheTierTests) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    Getconf getconf(home);
    const std::string quicklook = getconf.quicklook();
    file_at(quicklook + "/exclusive/thumbnails.data", 100);
    file_at(quicklook + "/index.sqlite", 100);
    // Look-alikes: the same name elsewhere, a path that reaches it through "..", a link.
    const std::string elsewhere = home / "Downloads/" + std::string(QUICKLOOK);
    file_at(elsewhere + "/thumbnails.data", 100);
    const std::string climbing = getconf.cache_dir + "/x/../" + std::string(QUICKLOOK);
    fs::create_directories(getconf.cache_dir + "/x");
    const std::string linked_cache = home.tmp() + "/other/C";
    fs::create_directories(linked_cache);
    fs::create_directory_symlink(home.folder("Documents/thumbs"), linked_cache + "/" + std::string(QUICKLOOK));
    home.file("Documents/thumbs/photo.jpg", 100);

    EXPECT_EQ(message(clean_contents(tiers, elsewhere + "/*")),
              "Refused: " + elsewhere + "/thumbnails.data is not green junk");
    EXPECT_TRUE(exists(elsewhere + "/thumbnails.data"));
    // A path that climbs counts as part of macOS, and a folder that is a link into Documents
    // as what it really is: each refused whole.
    EXPECT_EQ(message(clean_contents(tiers, climbing + "/*")), "Refused: " + climbing + "/* is protected");
    EXPECT_TRUE(exists(quicklook + "/index.sqlite"));

    getconf.tool.set_stdout(linked_cache + "\n");
    EXPECT_EQ(message(clean_contents(tiers, linked_cache + "/" + std::string(QUICKLOOK) + "/*")),
              "Refused: " + linked_cache + "/" + std::string(QUICKLOOK) + "/* is protected");
    EXPECT_TRUE(exists(home / "Documents/thumbs/photo.jpg"));

    // While getconf names another folder, or none, the real one is not special either.
    getconf.tool.set_stdout("");
    EXPECT_TRUE(message(clean_contents(tiers, quicklook + "/*")).ends_with(" is not green junk"));
    EXPECT_TRUE(exists(quicklook + "/index.sqlite"));

    getconf.tool.set_stdout(getconf.cache_dir + "//\n");
    EXPECT_EQ(message(clean_contents(tiers, quicklook + "/*")), "success");
    EXPECT_TRUE(fs::is_directory(quicklook));
    EXPECT_TRUE(fs::is_empty(quicklook));
}

}  // namespace
